#include "graphics/FittedPicture.h"

#include <cstdint>
#include <cstring>

#include "graphics/CanvasSurface.h"

namespace Osp { namespace Graphics {

namespace {

// Every pixel of the bitmap is fully transparent, so that anything made of
// it (stretched by any filter) is too.
bool IsTransparent(const Bitmap& bitmap)
{
    if (bitmap.GetPixelFormat() != BITMAP_PIXEL_FORMAT_ARGB8888) {
        return false;  // no alpha: opaque
    }
    std::uint32_t alphas = 0;
    for (std::uint32_t pixel : bitmap.ToArgb()) {
        alphas |= pixel;
    }
    return (alphas >> 24) == 0;
}

bool IsTransparent(const CanvasSurface& surface)
{
    cairo_surface_t* image = surface.GetCairoSurface();
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const Dimension size = surface.GetSize();
    std::uint32_t any = 0;
    for (int y = 0; y < size.height; ++y) {
        const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < size.width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
            any |= pixel;
        }
    }
    return any == 0;
}

}  // namespace

FittedPicture::FittedPicture() = default;

FittedPicture::~FittedPicture() = default;

void FittedPicture::Forget()
{
    m_picture.reset();
    m_size = Dimension();
    m_transparent = false;
}

result FittedPicture::Make(const Dimension& size, const Bitmap& bitmap)
{
    Forget();
    if (IsTransparent(bitmap)) {
        // Nothing to stretch (a blank picture under a text ad).
        m_size = size;
        m_transparent = true;
        return E_SUCCESS;
    }
    std::shared_ptr<CanvasSurface> picture = CanvasSurface::Create(size);
    if (!picture) {
        return GetLastResult();
    }
    // Stretched onto transparent pixels, the picture's premultiplied pixels
    // are what compositing it stretched would lay over the screen.
    Canvas canvas;
    result r = canvas.Construct(picture, picture->GetExtent());
    if (!IsFailed(r)) {
        r = canvas.DrawBitmap(Rectangle(0, 0, size.width, size.height), bitmap);
    }
    if (IsFailed(r)) {
        return r;
    }
    m_size = size;
    m_transparent = IsTransparent(*picture);
    m_picture = std::move(picture);
    return E_SUCCESS;
}

result FittedPicture::Draw(Canvas& canvas, const Rectangle& destination, const Bitmap& bitmap)
{
    if (destination.IsEmpty()) {
        return canvas.DrawBitmap(destination, bitmap);
    }
    const Dimension size(destination.width, destination.height);
    if (m_size != size) {
        if (IsFailed(Make(size, bitmap))) {
            return canvas.DrawBitmap(destination, bitmap);
        }
    }
    if (m_transparent) {
        return E_SUCCESS;  // laid over anything, it changes nothing
    }
    return canvas.DrawSurface(Point(destination.x, destination.y), *m_picture);
}

}}  // namespace Osp::Graphics
