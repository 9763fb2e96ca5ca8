// Arbitrary bytes of one picture format through the platform's public
// decoder, built once per format (PNG, JPEG, GIF, BMP) with that format's
// seeds. An input that does not begin with the format's signature gets it
// stamped over its first bytes, so every run reaches the format's decoder
// (and a GIF's canvas is kept small: WithSmallCanvas).
//
// Checked for every input: declaring the format decodes exactly as
// recognising it does, also from a buffer whose position is not 0; declaring
// another format is refused; a picture has sides in 1..MAX_SIDE; its RGB565
// decoding is its ARGB8888 decoding converted; a refusal gives one of the
// documented results. A BMP picture never has more pixels than its file has
// bits. Second readings of the same bytes must agree pixel for pixel: for
// PNG, libpng's and libspng's own readings, wherever they decode; for JPEG,
// GIF and BMP, stb_image's, which is the decoder underneath and so must
// decode whatever the platform does. The checks that decode again run for
// pictures of up to 512 x 512 pixels.
#if defined(FUZZ_IMAGE_FORMAT_PNG)
#include <png.h>
#if defined(FUZZ_HAVE_SPNG)
#include <spng.h>
#endif

#include <csetjmp>
#else
#include <stb_image.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::BitmapPixelFormat;
using Osp::Media::ImageFormat;

#if defined(FUZZ_IMAGE_FORMAT_PNG)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_PNG;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_JPG;
const std::vector<std::string> SIGNATURES = {std::string("\x89PNG", 4)};
const std::string STAMP("\x89PNG\r\n\x1a\n", 8);
#elif defined(FUZZ_IMAGE_FORMAT_JPEG)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_JPG;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_PNG;
const std::vector<std::string> SIGNATURES = {std::string("\xFF\xD8\xFF", 3)};
const std::string STAMP = SIGNATURES[0];
#elif defined(FUZZ_IMAGE_FORMAT_GIF)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_GIF;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_BMP;
const std::vector<std::string> SIGNATURES = {"GIF87a", "GIF89a"};
const std::string STAMP = "GIF89a";
#elif defined(FUZZ_IMAGE_FORMAT_BMP)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_BMP;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_GIF;
const std::vector<std::string> SIGNATURES = {"BM"};
const std::string STAMP = "BM";
#else
#error "Build with one of FUZZ_IMAGE_FORMAT_PNG, _JPEG, _GIF or _BMP"
#endif

// Bytes placed before the picture in the buffer, to be skipped by position.
const int LEADING_BYTES = 7;
const std::int64_t MAX_PIXELS_TO_COMPARE = 512 * 512;

std::string WithSignature(const std::string& input)
{
    for (const std::string& signature : SIGNATURES) {
        if (input.compare(0, signature.size(), signature) == 0) {
            return input;
        }
    }
    std::string bytes = input;
    bytes.replace(0, std::min(STAMP.size(), bytes.size()), STAMP);
    return bytes;
}

// A GIF's first bytes after its signature give the size of its canvas,
// which the decoder allocates and fills whatever the rest holds: a canvas
// of MAX_SIDE squared takes a second to decode under the sanitizers, and the
// search would spend its time there. Here the canvas is kept to at most
// 255 x 255 (image_decode meets GIFs of any size).
std::string WithSmallCanvas(std::string bytes)
{
    if (FORMAT == Osp::Media::IMG_FORMAT_GIF && bytes.size() >= 10) {
        bytes[7] = 0;  // high bytes of the width and the height
        bytes[9] = 0;
    }
    return bytes;
}

struct Decoded {
    result r = E_SUCCESS;
    std::unique_ptr<Bitmap> bitmap;
};

// The picture between the buffer's position and its limit; leading bytes of
// junk come before it.
Decoded Decode(const std::string& bytes, int leading, ImageFormat declared, BitmapPixelFormat pixelFormat)
{
    Osp::Base::ByteBuffer buffer;
    const int count = static_cast<int>(bytes.size()) + leading;
    std::vector<byte> all(static_cast<std::size_t>(count), 0xA5);
    std::memcpy(all.data() + leading, bytes.data(), bytes.size());
    Require(!IsFailed(buffer.Construct(count)) && !IsFailed(buffer.SetArray(all.data(), 0, count)),
            "the buffer cannot be filled");
    buffer.Flip();
    Require(!IsFailed(buffer.SetPosition(leading)), "the buffer cannot be positioned");
    Osp::Media::Image decoder;
    Require(!IsFailed(decoder.Construct()), "a new decoder did not construct");
    Decoded decoded;
    decoded.bitmap.reset(decoder.DecodeN(buffer, declared, pixelFormat));
    decoded.r = GetLastResult();
    Require(buffer.GetPosition() == leading && buffer.GetLimit() == count, "decoding moved the buffer");
    Require((decoded.bitmap != nullptr) == !IsFailed(decoded.r), "the result disagrees with the bitmap");
    return decoded;
}

bool SamePicture(const Decoded& a, const Decoded& b)
{
    if (a.r != b.r || (a.bitmap == nullptr) != (b.bitmap == nullptr)) {
        return false;
    }
    return a.bitmap == nullptr ||
           (a.bitmap->GetSize() == b.bitmap->GetSize() && a.bitmap->GetPixelFormat() == b.bitmap->GetPixelFormat() &&
            a.bitmap->ToArgb() == b.bitmap->ToArgb());
}

// A second reader's picture: straight 0xAARRGGBB values, row by row.
struct Reading {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

std::uint32_t FromRgba(const unsigned char* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

void FromRgbaBytes(const std::vector<unsigned char>& rgba, Reading& reading)
{
    reading.argb.resize(rgba.size() / 4);
    for (std::size_t i = 0; i < reading.argb.size(); ++i) {
        reading.argb[i] = FromRgba(&rgba[4 * i]);
    }
}

#if defined(FUZZ_IMAGE_FORMAT_PNG)

#if defined(FUZZ_HAVE_SPNG)

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// libspng: 8-bit RGBA, transparency applied, no gamma.
bool ReadWithSpng(const std::string& bytes, Reading& reading)
{
    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
    spng_ihdr header;
    std::size_t size = 0;
    if (!context || spng_set_image_limits(context.get(), Bitmap::MAX_SIDE, Bitmap::MAX_SIDE) != 0 ||
        spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) != 0 ||
        spng_get_ihdr(context.get(), &header) != 0 ||
        spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size) != 0) {
        return false;
    }
    std::vector<unsigned char> rgba(size);
    if (spng_decode_image(context.get(), rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        return false;
    }
    reading.width = static_cast<int>(header.width);
    reading.height = static_cast<int>(header.height);
    FromRgbaBytes(rgba, reading);
    return true;
}

#endif

// libpng reads from memory; running out of bytes is an error.
struct PngSource {
    const std::string* bytes;
    std::size_t position;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes->size() - source->position) {
        png_error(png, "read past the end");
    }
    std::memcpy(out, source->bytes->data() + source->position, count);
    source->position += count;
}

void OnPngError(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The two steps around libpng's long jumps hold no C++ objects, so that a
// jump out of them skips no destructor.
bool ReadPngHeader(png_structp png, png_infop info, PngSource* source, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, source, ReadPngBytes);
    png_set_user_limits(png, Bitmap::MAX_SIDE, Bitmap::MAX_SIDE);
    png_read_info(png, info);
    // 8-bit RGBA: palettes and low depths expanded, transparency as alpha,
    // 16 bits cut to their high byte, grey made RGB, opaque alpha added.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == std::size_t(*width) * 4;
}

bool ReadPngRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// libpng: the same reading through its own transformations.
bool ReadWithLibpng(const std::string& bytes, Reading& reading)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    PngSource source{&bytes, 0};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool read = info != nullptr && ReadPngHeader(png, info, &source, &width, &height);
    std::vector<unsigned char> rgba;
    std::vector<png_bytep> rows;
    if (read) {
        rgba.resize(std::size_t(width) * height * 4);
        for (png_uint_32 y = 0; y < height; ++y) {
            rows.push_back(rgba.data() + std::size_t(y) * width * 4);
        }
        read = ReadPngRows(png, rows.data());
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!read) {
        return false;
    }
    reading.width = static_cast<int>(width);
    reading.height = static_cast<int>(height);
    FromRgbaBytes(rgba, reading);
    return true;
}

#else

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool ReadWithStb(const std::string& bytes, Reading& reading)
{
    int channels = 0;
    std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                                 static_cast<int>(bytes.size()), &reading.width,
                                                                 &reading.height, &channels, 4));
    if (!rgba) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(reading.width) * static_cast<std::size_t>(reading.height);
    FromRgbaBytes(std::vector<unsigned char>(rgba.get(), rgba.get() + 4 * count), reading);
    return true;
}

#endif

void CheckReading(const Reading& reading, const Bitmap& picture, const char* reader)
{
    if (reading.width != picture.GetWidth() || reading.height != picture.GetHeight() ||
        reading.argb != picture.ToArgb()) {
        std::fprintf(stderr, "second reading by %s: %dx%d\n", reader, reading.width, reading.height);
        Require(false, "a second reading of the picture has another size or other pixels");
    }
}

void CheckBounds(const std::string& bytes, const Bitmap& picture)
{
    Require(picture.GetWidth() >= 1 && picture.GetWidth() <= Bitmap::MAX_SIDE && picture.GetHeight() >= 1 &&
                picture.GetHeight() <= Bitmap::MAX_SIDE,
            "a decoded picture has a side outside 1..MAX_SIDE");
    Require(picture.GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
            "an ARGB8888 decoding came back in another pixel format");
    if (FORMAT == Osp::Media::IMG_FORMAT_BMP) {
        const std::uint64_t pixels = std::uint64_t(picture.GetWidth()) * std::uint64_t(picture.GetHeight());
        Require(pixels <= std::uint64_t(bytes.size()) * 8, "a BMP picture has more pixels than its file has bits");
    }
}

// The checks that decode again and walk every pixel; a few header bytes can
// declare a picture of MAX_SIDE squared, on which they would slow the search
// to a crawl without checking more, so they are left to smaller pictures.
void CheckPixels(const std::string& bytes, const Bitmap& picture)
{
    const Decoded small = Decode(bytes, 0, FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565);
    Require(small.bitmap != nullptr, "a picture that decodes to ARGB8888 does not decode to RGB565");
    Require(small.bitmap->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565,
            "an RGB565 decoding came back in another pixel format");
    Bitmap converted;
    Require(!IsFailed(converted.Construct(picture, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565)),
            "a decoded picture cannot be converted to RGB565");
    Require(small.bitmap->GetSize() == picture.GetSize() && small.bitmap->ToArgb() == converted.ToArgb(),
            "the RGB565 decoding is not the ARGB8888 decoding converted");

#if defined(FUZZ_IMAGE_FORMAT_PNG)
#if defined(FUZZ_HAVE_SPNG)
    Reading spng;
    if (ReadWithSpng(bytes, spng)) {
        CheckReading(spng, picture, "libspng");
    }
#endif
    Reading libpng;
    if (ReadWithLibpng(bytes, libpng)) {
        CheckReading(libpng, picture, "libpng");
    }
#else
    Reading stb;
    Require(ReadWithStb(bytes, stb), "the platform decoded a picture its decoder refuses");
    CheckReading(stb, picture, "stb_image");
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Refusals are logged at the debug level; the fuzzer's log need not hold them.
    static const bool quiet = (Osp::Base::Log::SetThreshold(Osp::Base::LogLevel::None), true);
    (void)quiet;
    if (size > static_cast<std::size_t>(Osp::Media::Image::MAX_FILE_BYTES)) {
        return 0;
    }
    const std::string bytes = WithSmallCanvas(WithSignature(std::string(reinterpret_cast<const char*>(data), size)));

    const Decoded recognised =
        Decode(bytes, 0, Osp::Media::IMG_FORMAT_NONE, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    const Decoded mislabelled = Decode(bytes, 0, OTHER_FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    Require(mislabelled.bitmap == nullptr && mislabelled.r == E_UNSUPPORTED_FORMAT,
            "a picture declared as another format was not refused");
    if (recognised.bitmap == nullptr) {
        Require(recognised.r == E_INVALID_DATA || recognised.r == E_MAX_EXCEEDED || recognised.r == E_OUT_OF_MEMORY,
                "a picture was refused with an undocumented result");
    } else {
        CheckBounds(bytes, *recognised.bitmap);
        if (std::int64_t(recognised.bitmap->GetWidth()) * recognised.bitmap->GetHeight() > MAX_PIXELS_TO_COMPARE) {
            return 0;
        }
    }
    const Decoded declared = Decode(bytes, LEADING_BYTES, FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    Require(SamePicture(recognised, declared), "declaring the format decodes differently from recognising it");
    if (recognised.bitmap != nullptr) {
        CheckPixels(bytes, *recognised.bitmap);
    }
    return 0;
}
