#pragma once
// The pixels behind canvases: a cairo ARGB32 image (premultiplied alpha, one
// native-endian 32-bit word a pixel). A surface is shared by everything that
// paints into it (several canvases may view parts of it), so it lives as long
// as the last of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <cairo.h>

#include "vuna/base/Result.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Color.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
typedef std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter> CairoSurfacePtr;

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
typedef std::unique_ptr<cairo_t, CairoDeleter> CairoPtr;

class CanvasSurface {
public:
    ~CanvasSurface();
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    // A transparent surface; null with E_INVALID_ARG for a side below 1 or
    // above Bitmap::MAX_SIDE, E_OUT_OF_MEMORY when cairo cannot allocate it.
    static std::shared_ptr<CanvasSurface> Create(const Dimension& size);

    Dimension GetSize() const { return m_size; }
    Rectangle GetExtent() const { return Rectangle(0, 0, m_size.width, m_size.height); }
    cairo_surface_t* GetCairoSurface() const { return m_surface.get(); }

    // A cairo context that paints into area of the surface: its origin is
    // area's top-left corner and nothing lands outside area.
    CairoPtr BeginPaint(const Rectangle& area) const;

    // Straight colour of one pixel; E_OUT_OF_RANGE outside the surface.
    result GetPixel(const Point& point, Color& color) const;
    // The straight ARGB pixels of area (which must lie inside the surface).
    std::vector<std::uint32_t> ReadArgb(const Rectangle& area) const;
    // Everything transparent again.
    void ClearAll();

    // Who is told when a canvas on this surface is shown (a control marks
    // the screen for repainting). The owner clears it before it goes away.
    void SetShowHandler(std::function<void()> handler) { m_onShow = std::move(handler); }
    void NotifyShown() const;

    // A cairo image of a bitmap, premultiplied; null when cairo cannot make it.
    static CairoSurfacePtr FromBitmap(const Bitmap& bitmap);
    static std::uint32_t Premultiply(std::uint32_t argb);
    static std::uint32_t Unpremultiply(std::uint32_t premultiplied);

private:
    CanvasSurface(CairoSurfacePtr surface, const Dimension& size);

    CairoSurfacePtr m_surface;
    Dimension m_size;
    std::function<void()> m_onShow;
};

// Rectangle helpers shared by the canvas and the controls.
Rectangle Intersect(const Rectangle& a, const Rectangle& b);

}}  // namespace Osp::Graphics
