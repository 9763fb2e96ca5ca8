/*
 * Turns PNG bytes into a PngInfo by letting cairo pull them from the string through a read
 * callback that keeps an offset, then copying the decoded surface row by row into one flat array
 * of width times height pixels. A failed decode leaves decoded false, the size zero and no pixels.
 * HasPngSignature compares only the first eight bytes with the PNG signature and decodes nothing.
 */
#pragma once

// Decodes PNG bytes with cairo, independently of how they were made.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace adserver_test {

struct PngInfo {
    bool decoded = false;
    int width = 0;
    int height = 0;
    // Pixels as cairo holds them: 0xAARRGGBB, premultiplied.
    std::uint32_t Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::basic_string<std::uint32_t> pixels;
};

inline PngInfo DecodePng(const std::string& bytes)
{
    struct Reader {
        const std::string* bytes;
        std::size_t offset;
    } reader{&bytes, 0};
    auto read = [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        Reader* r = static_cast<Reader*>(closure);
        // A read past the end fails the whole decode, so truncated bytes give decoded false.
        if (r->bytes->size() - r->offset < length) {
            return CAIRO_STATUS_READ_ERROR;
        }
        std::memcpy(data, r->bytes->data() + r->offset, length);
        r->offset += length;
        return CAIRO_STATUS_SUCCESS;
    };
    PngInfo info;
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        info.decoded = true;
        info.width = cairo_image_surface_get_width(surface);
        info.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < info.height; ++y) {
            // Rows start stride bytes apart, and stride can exceed width * 4, so each row is found
            // from stride and only width pixels are kept from it.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            info.pixels.append(row, static_cast<std::size_t>(info.width));
        }
    }
    cairo_surface_destroy(surface);
    return info;
}

inline bool HasPngSignature(const std::string& bytes)
{
    return bytes.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) == 0;
}

}  // namespace adserver_test
