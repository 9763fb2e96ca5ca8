/*
 * Owns a cairo ARGB32 image and moves pixels between it and straight ARGB words. Create checks the
 * size and allocates the image. BeginPaint hands out cairo contexts clipped to one region.
 * GetPixel and ReadArgb flush cairo and then read its memory directly, converting premultiplied
 * pixels to straight ones. FromBitmap goes the other way, premultiplying a bitmap's pixels into a
 * new image. Premultiply and Unpremultiply are the shared conversions, and Intersect is a free
 * rectangle helper that ReadArgb also uses.
 */
#include "graphics/CanvasSurface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

namespace {

// Extracts the 8-bit channel that starts at bit shift: 24 gives alpha, 16 red, 8 green and 0 blue
// of a 0xAARRGGBB word.
std::uint32_t Channel(std::uint32_t value, int shift)
{
    return (value >> shift) & 0xFFu;
}

}  // namespace

// Takes the larger left and top edges and the smaller right and bottom edges. With no overlap the
// size is 0 x 0 but the position is still that corner, e.g. (0,0,10,10) and (20,5,5,5) give
// (20,5,0,0).
Rectangle Intersect(const Rectangle& a, const Rectangle& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) {
        return Rectangle(left, top, 0, 0);
    }
    return Rectangle(left, top, right - left, bottom - top);
}

CanvasSurface::CanvasSurface(CairoSurfacePtr surface, const Dimension& size)
    : m_surface(std::move(surface)), m_size(size)
{}

CanvasSurface::~CanvasSurface() = default;

std::shared_ptr<CanvasSurface> CanvasSurface::Create(const Dimension& size)
{
    // Sides outside 1..Bitmap::MAX_SIDE are rejected before cairo is asked for anything.
    if (size.width < 1 || size.height < 1 || size.width > Bitmap::MAX_SIDE || size.height > Bitmap::MAX_SIDE) {
        SetLastResult(E_INVALID_ARG);
        return nullptr;
    }
    // cairo reports a failed allocation through the surface's status rather than a null pointer,
    // so the check below tests the status.
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        AppLogException("No memory for a %d x %d canvas.", size.width, size.height);
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    try {
        // The constructor is private, so the object is made with new; if an allocation throws
        // here, the cairo surface is still released by its owning pointer.
        std::shared_ptr<CanvasSurface> result(new CanvasSurface(std::move(surface), size));
        SetLastResult(E_SUCCESS);
        return result;
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

CairoPtr CanvasSurface::BeginPaint(const Rectangle& area) const
{
    // Each call makes a fresh context, so a transform or clip from one paint never carries into
    // another.
    CairoPtr cr(cairo_create(m_surface.get()));
    // Cairo keeps everything inside the surface by itself: a canvas of the
    // whole surface needs neither a move nor a clip.
    if (area != GetExtent()) {
        // Moving the origin first makes the clip rectangle (0,0,w,h) land on area itself; e.g.
        // area (10,20,30,40) clips to pixels 10..39 across and 20..59 down.
        cairo_translate(cr.get(), area.x, area.y);
        cairo_rectangle(cr.get(), 0, 0, area.width, area.height);
        cairo_clip(cr.get());
    }
    return cr;
}

result CanvasSurface::GetPixel(const Point& point, Color& color) const
{
    // Checked before any memory is touched, because the offset below is computed without bounds.
    if (!GetExtent().Contains(point)) {
        return E_OUT_OF_RANGE;
    }
    // Flushing makes cairo finish pending drawing, so the raw bytes read next are current.
    cairo_surface_flush(m_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface.get());
    std::uint32_t pixel;
    // A row may be padded past width*4 bytes, so pixel (x, y) starts y*stride + x*4 bytes in; e.g.
    // x=3, y=2, stride 64 gives byte 140.
    std::memcpy(&pixel, data + static_cast<std::size_t>(point.y) * stride + static_cast<std::size_t>(point.x) * 4, 4);
    color = Color(Unpremultiply(pixel));
    return E_SUCCESS;
}

std::vector<std::uint32_t> CanvasSurface::ReadArgb(const Rectangle& area) const
{
    std::vector<std::uint32_t> pixels;
    const Rectangle inside = Intersect(area, GetExtent());
    // Only an area wholly inside the surface is read; one that sticks out, or is empty, gives an
    // empty vector rather than a clipped one.
    if (inside != area || area.IsEmpty()) {
        return pixels;
    }
    cairo_surface_flush(m_surface.get());
    const unsigned char* data = cairo_image_surface_get_data(m_surface.get());
    const int stride = cairo_image_surface_get_stride(m_surface.get());
    // Filled row by row into reserved room, so that each pixel is written once.
    pixels.reserve(static_cast<std::size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y) {
        // Cairo's rows are 4-byte aligned: its stride is a multiple of 4.
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(area.y + y) * stride) + area.x;
        // ANDing every pixel into a word that starts with only the alpha bits set leaves 0xFF in
        // the top byte only when each pixel of the row is fully opaque.
        std::uint32_t alphas = 0xFF000000u;
        for (int x = 0; x < area.width; ++x) {
            alphas &= row[x];
        }
        if ((alphas & 0xFF000000u) == 0xFF000000u) {
            // Opaque pixels are the same premultiplied and straight (most
            // rows of a screen are).
            pixels.insert(pixels.end(), row, row + area.width);
        } else {
            // A row with any non-opaque pixel is converted pixel by pixel; Unpremultiply returns
            // its opaque pixels unchanged.
            for (int x = 0; x < area.width; ++x) {
                pixels.push_back(Unpremultiply(row[x]));
            }
        }
    }
    return pixels;
}

void CanvasSurface::ClearAll()
{
    // The CLEAR operator with paint sets every pixel to zero, which is transparent black, whatever
    // the source.
    CairoPtr cr(cairo_create(m_surface.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
}

void CanvasSurface::NotifyShown() const
{
    // Does nothing when no handler is set.
    if (m_onShow) {
        m_onShow();
    }
}

CairoSurfacePtr CanvasSurface::FromBitmap(const Bitmap& bitmap)
{
    // An unconstructed bitmap gives null without touching cairo.
    if (!bitmap.IsConstructed()) {
        return nullptr;
    }
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    CairoSurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // The bitmap's pixels are indexed as y*width + x with no padding, while the image's rows are
    // stride bytes apart.
    const std::vector<std::uint32_t> argb = bitmap.ToArgb();
    // cairo expects a flush before its image memory is written directly and mark_dirty after the
    // write.
    cairo_surface_flush(image.get());
    unsigned char* data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = Premultiply(argb[static_cast<std::size_t>(y) * width + x]);
            std::memcpy(row + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

std::uint32_t CanvasSurface::Premultiply(std::uint32_t argb)
{
    const std::uint32_t a = Channel(argb, 24);
    // Opaque pixels need no scaling.
    if (a == 255) {
        return argb;
    }
    // Rounds c*a/255 to the nearest value; e.g. red 200 at alpha 128 gives (25600+127)/255 = 100.
    const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale(Channel(argb, 16)) << 16) | (scale(Channel(argb, 8)) << 8) | scale(Channel(argb, 0));
}

std::uint32_t CanvasSurface::Unpremultiply(std::uint32_t premultiplied)
{
    const std::uint32_t a = Channel(premultiplied, 24);
    if (a == 255 || a == 0) {
        // Fully transparent pixels have no colour left to recover.
        return a == 0 ? 0u : premultiplied;
    }
    // Rounds c*255/a to the nearest value and caps it at 255, so a channel above its alpha still
    // fits a byte; e.g. 100 at alpha 128 gives (25500+64)/128 = 199.
    const auto scale = [a](std::uint32_t c) { return std::min<std::uint32_t>(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (scale(Channel(premultiplied, 16)) << 16) | (scale(Channel(premultiplied, 8)) << 8) |
           scale(Channel(premultiplied, 0));
}

}}  // namespace Osp::Graphics
