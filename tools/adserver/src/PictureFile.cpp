/*
 * Reads a campaign's PNG or JPEG file, checks it, and paints it into a cairo context. Problem and
 * Paint both go through ReadFile, which refuses files over MAX_BYTES before reading them, then the
 * signature check and stb_image decoding to RGBA. Problem reports the first failure as text. Paint
 * throws instead, then converts the pixels to a premultiplied cairo surface and draws it fitted
 * and centred. Paint does not rely on Problem having run: it repeats each check itself.
 */
#include "PictureFile.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace adserver {
namespace {

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The size is measured by seeking to the end, so an oversized file is refused without being
    // read.
    if (size < 0 || static_cast<std::size_t>(size) > PictureFile::MAX_BYTES) {
        return false;
    }
    in.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that stopped at end of file still counts as a good read.
    return static_cast<bool>(in) || in.eof();
}

bool IsPngOrJpeg(const std::string& bytes)
{
    // Tests for the PNG signature or the JPEG start-of-image marker at offset 0; rfind from
    // position 0 only compares the start.
    return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 || bytes.rfind("\xFF\xD8\xFF", 0) == 0;
}

struct StbDeleter {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

}  // namespace

std::string PictureFile::Problem(const std::string& path)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        // MAX_BYTES / (1024 * 1024) gives 4 here.
        return "cannot read " + path + " (or it is larger than " + std::to_string(MAX_BYTES / (1024 * 1024)) + " MiB)";
    }
    if (!IsPngOrJpeg(bytes)) {
        return path + " is neither a PNG nor a JPEG file";
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks stb for four channels, so pixels holds width*height*4 bytes whatever
    // the file stores.
    std::unique_ptr<unsigned char, StbDeleter> pixels(
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                              &width, &height, &channels, 4));
    if (!pixels) {
        return path + " cannot be decoded: " + stbi_failure_reason();
    }
    if (width > MAX_SIDE || height > MAX_SIDE) {
        return path + " is larger than " + std::to_string(MAX_SIDE) + " pixels on a side";
    }
    return std::string();
}

void PictureFile::Paint(cairo_t* cr, const std::string& path, double w, double h)
{
    std::string bytes;
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, StbDeleter> pixels;
    if (ReadFile(path, bytes) && IsPngOrJpeg(bytes)) {
        pixels.reset(stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    }
    if (!pixels || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        throw std::runtime_error("cannot decode the picture " + path);
    }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> picture(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot create a surface for " + path);
    }
    // stb gives RGBA bytes; cairo wants premultiplied native-endian ARGB words.
    cairo_surface_flush(picture.get());
    unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int y = 0; y < height; ++y) {
        // Surface rows are reached through the stride, which may exceed width*4, while stb rows
        // are packed at exactly width*4 bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const unsigned char* in = pixels.get() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4) {
            const unsigned a = in[3];
            // Premultiplied: RGBA (255, 0, 0, 128) gives r = 255*128/255 = 128 and the word
            // 0x80800000.
            const unsigned r = in[0] * a / 255;
            const unsigned g = in[1] * a / 255;
            const unsigned b = in[2] * a / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(picture.get());

    // The smaller ratio fits both sides: a 400x200 picture into 300x300 gets scale 0.75, is drawn
    // 300x150, and is moved down 75 to centre it.
    const double scale = std::min(w / width, h / height);
    // save/restore keeps this translation, scale and source from carrying over to later drawing on
    // cr.
    cairo_save(cr);
    cairo_translate(cr, (w - width * scale) / 2, (h - height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace adserver
