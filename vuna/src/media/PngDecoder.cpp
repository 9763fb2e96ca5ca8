#include "PngDecoder.h"

#include <spng.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "vuna/base/Log.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Media {

namespace {

// Ancillary chunks (text, ICC profiles) are held in memory and may be
// compressed; these caps keep a hostile file from inflating them without
// bound. Pixel data (IDAT) is streamed and not subject to them.
const std::size_t CHUNK_SIZE_LIMIT = 4 * 1024 * 1024;
const std::size_t CHUNK_CACHE_LIMIT = 8 * 1024 * 1024;

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

result FromSpngError(int error)
{
    switch (error) {
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
        return E_MAX_EXCEEDED;
    case SPNG_EMEM:
        return E_OUT_OF_MEMORY;
    default:
        return E_INVALID_DATA;
    }
}

std::uint32_t Be32(const byte* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// libspng stops reading once the compressed pixels are complete and never
// looks at the last IDAT checksum, so a file cut inside it would pass. Every
// chunk up to the end of the pixel data must be whole; what follows it (text,
// IEND) may be missing.
bool PixelChunksComplete(const byte* data, std::size_t length)
{
    bool seenPixels = false;
    std::size_t position = 8;  // after the signature
    while (position + 8 <= length) {
        const std::size_t chunkLength = Be32(data + position);
        const bool pixels = std::memcmp(data + position + 4, "IDAT", 4) == 0;
        if (seenPixels && !pixels)
            return true;
        seenPixels = seenPixels || pixels;
        position += 12 + chunkLength;  // length, type, body, checksum
        if (position > length)
            return false;
    }
    return seenPixels;
}

}  // namespace

result PngDecoder::Decode(const byte* data, std::size_t length, DecodedPixels& out)
{
    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context)
        return E_OUT_OF_MEMORY;
    spng_set_image_limits(context.get(), Graphics::Bitmap::MAX_SIDE, Graphics::Bitmap::MAX_SIDE);
    spng_set_chunk_limits(context.get(), CHUNK_SIZE_LIMIT, CHUNK_CACHE_LIMIT);

    int error = spng_set_png_buffer(context.get(), data, length);
    if (error != 0)
        return FromSpngError(error);

    // The header alone decides whether the picture may be allocated.
    spng_ihdr header;
    error = spng_get_ihdr(context.get(), &header);
    if (error != 0) {
        AppLogDebug("PNG header refused: %s", spng_strerror(error));
        return FromSpngError(error);
    }
    if (header.width < 1 || header.height < 1 || header.width > Graphics::Bitmap::MAX_SIDE ||
        header.height > Graphics::Bitmap::MAX_SIDE) {
        return E_MAX_EXCEEDED;
    }

    if (!PixelChunksComplete(data, length))
        return E_INVALID_DATA;

    std::size_t byteCount = 0;
    error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &byteCount);
    if (error != 0)
        return FromSpngError(error);
    const std::size_t pixelCount = static_cast<std::size_t>(header.width) * header.height;
    if (byteCount != pixelCount * 4)
        return E_INVALID_DATA;

    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(pixelCount);
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
    // The RGBA bytes land in the pixel vector and are turned into ARGB words in
    // place.
    error = spng_decode_image(context.get(), pixels.data(), byteCount, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (error != 0) {
        AppLogDebug("PNG data refused: %s", spng_strerror(error));
        return FromSpngError(error);
    }
    for (std::uint32_t& pixel : pixels) {
        std::uint8_t rgba[4];
        std::memcpy(rgba, &pixel, sizeof rgba);
        pixel =
            (std::uint32_t(rgba[3]) << 24) | (std::uint32_t(rgba[0]) << 16) | (std::uint32_t(rgba[1]) << 8) | rgba[2];
    }
    out.width = static_cast<int>(header.width);
    out.height = static_cast<int>(header.height);
    out.argb = std::move(pixels);
    return E_SUCCESS;
}

}}  // namespace Osp::Media
