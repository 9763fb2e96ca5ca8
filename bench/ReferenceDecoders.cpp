/*
 * Runs libspng, libpng and OpenSSL's Base64 decoding as the reference decoders the benchmarks
 * compare against. The libspng decoder lets the library size an RGBA8 buffer, then decodes into
 * it. The libpng decoder feeds the library from the string through a read callback that moves a
 * PngSource cursor. It asks for transforms that turn any PNG into 8-bit B, G, R, A rows, and any
 * libpng error, including a short input, jumps back to its setjmp and returns false. The Base64
 * decoder calls EVP_DecodeBlock and takes the padding bytes off its count.
 */
#include "ReferenceDecoders.h"

#include <algorithm>
#include <csetjmp>
#include <new>

#include <openssl/evp.h>
#include <png.h>
#include <spng.h>

namespace bench {

bool DecodeWithSpng(const std::string& png, Pixels& out)
{
    spng_ctx* context = spng_ctx_new(0);
    if (context == nullptr) {
        return false;
    }
    bool ok = false;
    spng_ihdr header;
    std::size_t size = 0;
    // These calls short-circuit in order: the buffer must be set before the header can be read,
    // and the size is reported for RGBA8, that is width × height × 4 bytes.
    if (spng_set_png_buffer(context, png.data(), png.size()) == 0 && spng_get_ihdr(context, &header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        // The nothrow form turns an allocation failure into a false return instead of an
        // exception.
        out.bytes.reset(new (std::nothrow) std::uint8_t[size]);
        ok = out.bytes != nullptr &&
             spng_decode_image(context, out.bytes.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
        out.width = static_cast<int>(header.width);
        out.height = static_cast<int>(header.height);
    }
    spng_ctx_free(context);
    return ok;
}

namespace {

// A read cursor over the caller's string, which it does not own; the string must outlive the read.
struct PngSource {
    const std::string* png;
    std::size_t position;
};

void ReadFromString(png_structp reader, png_bytep data, png_size_t length)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(reader));
    // png_error does not return: it jumps to the setjmp in DecodeWithLibpng, which then returns
    // false.
    if (source->position + length > source->png->size()) {
        png_error(reader, "cut short");
    }
    const char* from = source->png->data() + source->position;
    std::copy(from, from + length, reinterpret_cast<char*>(data));
    source->position += length;
}

}  // namespace

bool DecodeWithLibpng(const std::string& png, Pixels& out)
{
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (reader == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(reader);
    if (info == nullptr) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        return false;
    }
    PngSource source{&png, 0};
    // Nothing local to this frame changes after setjmp: the pixels belong to out.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return false;
    }
    png_set_read_fn(reader, &source, ReadFromString);
    png_read_info(reader, info);
    const png_uint_32 width = png_get_image_width(reader, info);
    const png_uint_32 height = png_get_image_height(reader, info);
    const int colourType = png_get_color_type(reader, info);
    // Any PNG to 8-bit B, G, R, A.
    if (png_get_bit_depth(reader, info) == 16) {
        png_set_strip_16(reader);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(reader);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(reader);
    }
    if (png_get_valid(reader, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(reader);
    }
    // Also widens gray images below 8 bits per sample to 8.
    png_set_expand(reader);
    // Adds an opaque 0xFF byte after each pixel that has no alpha, so every pixel takes 4 bytes.
    // After the BGR swap, each pixel reads as one 0xAARRGGBB word on a little-endian machine.
    png_set_filler(reader, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(reader);
    // Returns 7 for an Adam7 image and 1 otherwise; each pass reads every row again and fills in
    // more of its pixels.
    const int passes = png_set_interlace_handling(reader);
    // Must come after all the transforms and before any row is read, or the transforms do not take
    // effect.
    png_read_update_info(reader, info);

    // For example, the 480x480 picture needs 480 × 480 × 4 = 921,600 bytes.
    out.bytes.reset(new std::uint8_t[static_cast<std::size_t>(width) * height * 4]);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(reader, out.bytes.get() + static_cast<std::size_t>(y) * width * 4, nullptr);
        }
    }
    png_read_end(reader, nullptr);
    png_destroy_read_struct(&reader, &info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

int DecodeWithOpenSsl(const std::string& text, unsigned char* out)
{
    const int decoded =
        EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) {
        return -1;
    }
    // EVP_DecodeBlock counts the zero bytes that padding stands for.
    int padding = 0;
    // Counts at most two trailing '=' characters. For example, a four-character line ending in
    // "==" makes EVP_DecodeBlock return 3, and this returns 3 − 2 = 1.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) {
        ++padding;
    }
    return decoded - padding;
}

}  // namespace bench
