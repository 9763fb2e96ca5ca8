#pragma once
// The anchors of the paint benchmarks: a program painting with cairo and
// pango itself, keeping what such a program keeps from one paint to the
// next: its screen surface, a pango context on cairo's default font map, and
// its pictures, converted once to cairo's premultiplied pixels at the size
// they are shown. Each text is laid out anew at every paint, as pango's
// own samples do.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Osp { namespace Graphics {
class Bitmap;
class Color;
}}  // namespace Osp::Graphics

namespace bench {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One text as the platform's controls show it: "DejaVu Sans" at a pixel
// size, wrapped at the box's width or on one line, centred vertically (and
// horizontally when asked), clipped to the box.
struct TextRun {
    Box box;
    std::string utf8;
    int sizePx = 16;
    bool bold = false;
    std::uint32_t argb = 0xFF000000u;
    bool wrap = true;
    bool centred = false;
};

struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
typedef std::unique_ptr<cairo_surface_t, CairoSurfaceRelease> CairoSurfaceHandle;

class DirectPainter {
public:
    DirectPainter(int width, int height);
    ~DirectPainter();
    DirectPainter(const DirectPainter&) = delete;
    DirectPainter& operator=(const DirectPainter&) = delete;

    bool IsReady() const;
    cairo_t* Cr() const { return m_cr; }
    cairo_surface_t* Surface() const { return m_surface; }

    void Fill(const Box& box, std::uint32_t argb);
    // The text laid out with a new layout of the kept context; its height.
    int Text(const TextRun& run);
    // A picture made by PictureOf, composited at its size.
    void Picture(cairo_surface_t* picture, int x, int y);
    // The surface's pixels copied into a buffer of the caller's: the frames
    // painted are opaque, so cairo's premultiplied words are the straight
    // 0xAARRGGBB ones.
    std::unique_ptr<std::uint32_t[]> CopyOut() const;

    // A bitmap's pixels premultiplied into a cairo image and stretched to
    // width x height the way the platform stretches it (cairo's GOOD filter,
    // edges padded).
    static CairoSurfaceHandle PictureOf(const Osp::Graphics::Bitmap& bitmap, int width, int height);
    static std::uint32_t Argb(const Osp::Graphics::Color& color);

private:
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    PangoContext* m_context = nullptr;
    int m_width;
    int m_height;
};

}  // namespace bench
