/*
 * Saves a canvas surface as a PNG without alpha. It paints the surface onto a new RGB24 image and
 * has cairo write that image.
 */
#include "graphics/PngWriter.h"

#include "vuna/base/Log.h"

namespace Osp { namespace Graphics {

result PngWriter::WriteOpaque(const CanvasSurface& surface, const std::string& path)
{
    const Dimension size = surface.GetSize();
    CairoSurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height));
    if (cairo_surface_status(rgb.get()) != CAIRO_STATUS_SUCCESS) {
        return E_OUT_OF_MEMORY;
    }
    {
        CairoPtr cr(cairo_create(rgb.get()));
        // Painting with the default OVER operator onto an RGB24 image drops alpha; the new image
        // starts at zero, so transparent pixels come out black.
        cairo_set_source_surface(cr.get(), surface.GetCairoSurface(), 0, 0);
        cairo_paint(cr.get());
    }
    // Failure to write is logged with cairo's status text and reported as E_FAILURE.
    const cairo_status_t status = cairo_surface_write_to_png(rgb.get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        AppLogException("Saving a picture to %s failed: %s", path.c_str(), cairo_status_to_string(status));
        return E_FAILURE;
    }
    return E_SUCCESS;
}

}}  // namespace Osp::Graphics
