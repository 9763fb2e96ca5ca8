// Arbitrary bytes of one picture format through the platform's public
// decoder, built once per format (PNG, JPEG, GIF, BMP) with that format's
// seeds. An input that does not begin with the format's signature gets it
// stamped over its first bytes, so every run reaches the format's decoder.
//
// Checked for every input: declaring the format decodes exactly as
// recognising it does, also from a buffer whose position is not 0; declaring
// another format is refused; a picture has sides in 1..MAX_SIDE; its RGB565
// decoding is its ARGB8888 decoding converted; a refusal gives one of the
// documented results. A second reading of the same bytes by stb_image must
// agree pixel for pixel wherever both decode (for JPEG, GIF and BMP, stb_image
// is the decoder underneath, so it must decode whatever the platform does).
// A BMP picture never has more pixels than its file has bits.
#include <stb_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
const bool STB_DECODES_FOR_PLATFORM = false;
#elif defined(FUZZ_IMAGE_FORMAT_JPEG)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_JPG;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_PNG;
const std::vector<std::string> SIGNATURES = {std::string("\xFF\xD8\xFF", 3)};
const std::string STAMP = SIGNATURES[0];
const bool STB_DECODES_FOR_PLATFORM = true;
#elif defined(FUZZ_IMAGE_FORMAT_GIF)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_GIF;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_BMP;
const std::vector<std::string> SIGNATURES = {"GIF87a", "GIF89a"};
const std::string STAMP = "GIF89a";
const bool STB_DECODES_FOR_PLATFORM = true;
#elif defined(FUZZ_IMAGE_FORMAT_BMP)
const ImageFormat FORMAT = Osp::Media::IMG_FORMAT_BMP;
const ImageFormat OTHER_FORMAT = Osp::Media::IMG_FORMAT_GIF;
const std::vector<std::string> SIGNATURES = {"BM"};
const std::string STAMP = "BM";
const bool STB_DECODES_FOR_PLATFORM = true;
#else
#error "Build with one of FUZZ_IMAGE_FORMAT_PNG, _JPEG, _GIF or _BMP"
#endif

// Bytes placed before the picture in the buffer, to be skipped by position.
const int LEADING_BYTES = 7;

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

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// stb_image's own reading of the bytes, as 0xAARRGGBB values.
bool ReadWithStb(const std::string& bytes, int& width, int& height, std::vector<std::uint32_t>& argb)
{
    int channels = 0;
    std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(
        reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!rgba) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    argb.resize(count);
    const stbi_uc* p = rgba.get();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        argb[i] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

void CheckPicture(const std::string& bytes, const Bitmap& picture)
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

    const Decoded small = Decode(bytes, 0, FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565);
    Require(small.bitmap != nullptr, "a picture that decodes to ARGB8888 does not decode to RGB565");
    Require(small.bitmap->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565,
            "an RGB565 decoding came back in another pixel format");
    Bitmap converted;
    Require(!IsFailed(converted.Construct(picture, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565)),
            "a decoded picture cannot be converted to RGB565");
    Require(small.bitmap->GetSize() == picture.GetSize() && small.bitmap->ToArgb() == converted.ToArgb(),
            "the RGB565 decoding is not the ARGB8888 decoding converted");

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    if (!ReadWithStb(bytes, width, height, argb)) {
        Require(!STB_DECODES_FOR_PLATFORM, "the platform decoded a picture its decoder refuses");
        return;
    }
    Require(width == picture.GetWidth() && height == picture.GetHeight(), "the second reading has another size");
    Require(argb == picture.ToArgb(), "the second reading has other pixels");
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
    const std::string bytes = WithSignature(std::string(reinterpret_cast<const char*>(data), size));

    const Decoded recognised =
        Decode(bytes, 0, Osp::Media::IMG_FORMAT_NONE, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    const Decoded declared = Decode(bytes, LEADING_BYTES, FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    Require(SamePicture(recognised, declared), "declaring the format decodes differently from recognising it");
    const Decoded mislabelled = Decode(bytes, 0, OTHER_FORMAT, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
    Require(mislabelled.bitmap == nullptr && mislabelled.r == E_UNSUPPORTED_FORMAT,
            "a picture declared as another format was not refused");

    if (recognised.bitmap == nullptr) {
        Require(recognised.r == E_INVALID_DATA || recognised.r == E_MAX_EXCEEDED || recognised.r == E_OUT_OF_MEMORY,
                "a picture was refused with an undocumented result");
        return 0;
    }
    CheckPicture(bytes, *recognised.bitmap);
    return 0;
}
