#pragma once
// Owning handles for the cairo and pango objects the tools draw with: each
// frees its object with the library's own call when it goes out of scope.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace ToolsCairo {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};

typedef std::unique_ptr<cairo_surface_t, SurfaceDeleter> Surface;
typedef std::unique_ptr<cairo_t, ContextDeleter> Context;
typedef std::unique_ptr<PangoLayout, LayoutDeleter> Layout;
typedef std::unique_ptr<PangoFontDescription, FontDeleter> Font;

}  // namespace ToolsCairo
