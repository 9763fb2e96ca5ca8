#include "StbDecoder.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "JpegCheck.h"
#include "vuna/base/Log.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Media {

namespace {

const long long MAX_SIDE = Graphics::Bitmap::MAX_SIDE;

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::uint32_t Le16(const byte* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t Le32(const byte* p)
{
    return Le16(p) | (Le16(p + 2) << 16);
}

// The palette entries stb_image reads for a BMP of at most 8 bits a pixel:
// as many as fit between the headers and the pixel offset, counted its way.
// Zero or less when there is no room for one.
long long StbPaletteSize(std::uint32_t pixelOffset, std::uint32_t headerSize)
{
    const long long room = static_cast<long long>(pixelOffset) - 14;
    return headerSize == 12 ? (room - 24) / 3 : (room - headerSize) / 4;
}

// stb_image colours each index from a palette array it fills only up to the
// palette's size, so an index past it would take stale memory as a colour.
// Rows run bottom-up or top-down; either way every stored pixel is checked.
bool IndicesWithinPalette(const byte* pixels, long long width, long long height, std::uint32_t bitsPerPixel,
                          long long rowBytes, long long paletteSize)
{
    const std::uint32_t mask = (1u << bitsPerPixel) - 1;
    for (long long y = 0; y < height; ++y) {
        const byte* row = pixels + y * rowBytes;
        for (long long x = 0; x < width; ++x) {
            const long long bit = x * bitsPerPixel;
            const unsigned shift = 8 - bitsPerPixel - static_cast<unsigned>(bit % 8);
            if (static_cast<long long>((row[bit / 8] >> shift) & mask) >= paletteSize)
                return false;
        }
    }
    return true;
}

// stb_image reads past the end of a BMP as zeros and returns a picture, so a
// cut pixel array is caught here. stb_image decodes only uncompressed and
// bit-field pixels (it misreads a compression field with the top bit set as
// uncompressed), so every other layout is refused here, and the length of
// the pixels follows from the header.
result CheckBmp(const byte* data, std::size_t length)
{
    if (length < 26)
        return E_INVALID_DATA;
    const std::uint32_t pixelOffset = Le32(data + 10);
    const std::uint32_t headerSize = Le32(data + 14);
    long long width = 0;
    long long height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        width = Le16(data + 18);
        height = Le16(data + 20);
        bitsPerPixel = Le16(data + 24);
    } else {
        if (length < 34)
            return E_INVALID_DATA;
        width = static_cast<std::int32_t>(Le32(data + 18));
        // A negative height only means the rows are stored top-down.
        height = std::llabs(static_cast<std::int32_t>(Le32(data + 22)));
        bitsPerPixel = Le16(data + 28);
        compression = Le32(data + 30);
    }
    if (width > MAX_SIDE || height > MAX_SIDE)
        return E_MAX_EXCEEDED;
    if (width < 1 || height < 1)
        return E_INVALID_DATA;

    const bool uncompressed = compression == 0 || compression == 3;
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                            bitsPerPixel == 24 || bitsPerPixel == 32;
    if (!uncompressed || !knownDepth)
        return E_INVALID_DATA;
    const long long rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    if (static_cast<long long>(pixelOffset) + rowBytes * height > static_cast<long long>(length))
        return E_INVALID_DATA;
    if (bitsPerPixel <= 8) {
        const long long paletteSize = StbPaletteSize(pixelOffset, headerSize);
        if (paletteSize < 1 || paletteSize > 256 ||
            !IndicesWithinPalette(data + pixelOffset, width, height, bitsPerPixel, rowBytes, paletteSize)) {
            return E_INVALID_DATA;
        }
    }
    return E_SUCCESS;
}

bool SkipSubBlocks(const byte* data, std::size_t length, std::size_t& position)
{
    for (;;) {
        if (position >= length)
            return false;
        const std::size_t blockLength = data[position++];
        if (blockLength == 0)
            return true;
        position += blockLength;
    }
}

std::size_t ColourTableBytes(byte flags)
{
    return (flags & 0x80) ? std::size_t(3) << ((flags & 0x07) + 1) : 0;
}

// stb_image returns a half-drawn first frame when a GIF's picture data is cut,
// so the blocks up to the end of the first frame are walked here.
result CheckGif(const byte* data, std::size_t length)
{
    if (length < 13)
        return E_INVALID_DATA;
    const long long width = Le16(data + 6);
    const long long height = Le16(data + 8);
    if (width > MAX_SIDE || height > MAX_SIDE)
        return E_MAX_EXCEEDED;
    if (width < 1 || height < 1)
        return E_INVALID_DATA;

    std::size_t position = 13 + ColourTableBytes(data[10]);
    for (;;) {
        if (position >= length)
            return E_INVALID_DATA;
        const byte introducer = data[position++];
        if (introducer == 0x21) {  // extension: label, then sub-blocks
            ++position;
            if (!SkipSubBlocks(data, length, position))
                return E_INVALID_DATA;
        } else if (introducer == 0x2C) {  // frame: descriptor, colour table, code size, sub-blocks
            if (position + 9 > length)
                return E_INVALID_DATA;
            position += 9 + ColourTableBytes(data[position + 8]) + 1;
            return SkipSubBlocks(data, length, position) ? E_SUCCESS : E_INVALID_DATA;
        } else {
            // A trailer before any frame or an unknown block: stb_image judges it.
            return E_SUCCESS;
        }
    }
}

}  // namespace

result StbDecoder::Decode(const byte* data, std::size_t length, ImageFormat format, DecodedPixels& out)
{
    if (length > static_cast<std::size_t>(INT_MAX))
        return E_MAX_EXCEEDED;
    result checked = E_SUCCESS;
    if (format == IMG_FORMAT_BMP)
        checked = CheckBmp(data, length);
    if (format == IMG_FORMAT_GIF)
        checked = CheckGif(data, length);
    if (format == IMG_FORMAT_JPG)
        checked = CheckJpeg(data, length);
    if (IsFailed(checked))
        return checked;

    const int byteCount = static_cast<int>(length);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, byteCount, &width, &height, &channels)) {
        AppLogDebug("Picture header refused: %s", stbi_failure_reason());
        return E_INVALID_DATA;
    }
    // stb_image reports a top-down BMP's height as stored, negative; CheckBmp
    // has already refused the one value that cannot be negated.
    if (format == IMG_FORMAT_BMP && height < 0 && height != INT_MIN)
        height = -height;
    // A side that does not fit an int comes back negative.
    if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE)
        return E_MAX_EXCEEDED;
    if (width == 0 || height == 0)
        return E_INVALID_DATA;

    std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(data, byteCount, &width, &height, &channels, 4));
    if (!rgba) {
        const char* reason = stbi_failure_reason();
        AppLogDebug("Picture data refused: %s", reason != nullptr ? reason : "unknown");
        const bool outOfMemory =
            reason != nullptr && (std::strcmp(reason, "outofmem") == 0 || std::strcmp(reason, "Out of memory") == 0);
        return outOfMemory ? E_OUT_OF_MEMORY : E_INVALID_DATA;
    }
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE)
        return E_INVALID_DATA;

    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(pixelCount);
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
    const stbi_uc* p = rgba.get();
    for (std::size_t i = 0; i < pixelCount; ++i, p += 4) {
        pixels[i] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    out.width = width;
    out.height = height;
    out.argb = std::move(pixels);
    return E_SUCCESS;
}

}}  // namespace Osp::Media
