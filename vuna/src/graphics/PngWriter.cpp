#include "graphics/PngWriter.h"

#include <new>

#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

namespace {

// The surface flattened onto an RGB one; null when cairo has no memory.
CairoSurfacePtr ToRgb(const CanvasSurface& surface)
{
    const Dimension size = surface.GetSize();
    CairoSurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    if (cairo_surface_status(rgb.get()) != CAIRO_STATUS_SUCCESS) {
        return CairoSurfacePtr();
    }
    CairoPtr cr(cairo_create(rgb.get()));
    cairo_set_source_surface(cr.get(), surface.GetCairoSurface(), 0, 0);
    cairo_paint(cr.get());
    return rgb;
}

cairo_status_t AppendBytes(void* pClosure, const unsigned char* data, unsigned int length)
{
    try {
        static_cast<std::string*>(pClosure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

}  // namespace

result PngWriter::WriteOpaque(const CanvasSurface& surface, const std::string& path)
{
    const CairoSurfacePtr rgb = ToRgb(surface);
    if (!rgb) {
        return E_OUT_OF_MEMORY;
    }
    const cairo_status_t status = cairo_surface_write_to_png(rgb.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        AppLogException("Saving a picture to %s failed: %s", path.c_str(), cairo_status_to_string(status));
        return E_FAILURE;
    }
    return E_SUCCESS;
}

result PngWriter::EncodeOpaque(const CanvasSurface& surface, std::string& png)
{
    png.clear();
    const CairoSurfacePtr rgb = ToRgb(surface);
    if (!rgb) {
        return E_OUT_OF_MEMORY;
    }
    const cairo_status_t status = cairo_surface_write_to_png_stream(rgb.get(), AppendBytes, &png);
    if (status == CAIRO_STATUS_NO_MEMORY) {
        return E_OUT_OF_MEMORY;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        AppLogException("Encoding a picture failed: %s", cairo_status_to_string(status));
        return E_FAILURE;
    }
    return E_SUCCESS;
}

}}  // namespace Osp::Graphics
