#include "PngDecoder.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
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
const png_alloc_size_t CHUNK_SIZE_LIMIT = 4 * 1024 * 1024;
const png_uint_32 CHUNK_CACHE_LIMIT = 1000;

const std::size_t SIGNATURE_BYTES = 8;

std::uint32_t Be32(const byte* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The sides the header declares, when the header is whole and its checksum
// holds; false otherwise (the decoder then finds the fault itself).
bool DeclaredSides(const byte* data, std::size_t length, std::uint32_t& width, std::uint32_t& height)
{
    // Signature, then the header chunk: length 13, "IHDR", 13 bytes, checksum.
    if (length < SIGNATURE_BYTES + 25 || Be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    const uLong checksum = crc32(crc32(0L, Z_NULL, 0), data + 12, 17);
    if (checksum != Be32(data + 29)) {
        return false;
    }
    width = Be32(data + 16);
    height = Be32(data + 20);
    return true;
}

// The decoder stops once the compressed pixels are complete and reads no
// further, so a file cut after them would pass. Every chunk up to the end of
// the pixel data must be whole; what follows it (text, IEND) may be missing.
bool PixelChunksComplete(const byte* data, std::size_t length)
{
    bool seenPixels = false;
    std::size_t position = SIGNATURE_BYTES;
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

// libpng reports a fault by jumping back to the setjmp of the function that
// called it: the functions that call it below hold nothing that needs a
// destructor, and they keep their state in a Reader that outlives the jump.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const byte* data = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
    bool outOfMemory = false;

    ~Reader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

void OnError(png_structp png, png_const_charp message)
{
    Reader* reader = static_cast<Reader*>(png_get_error_ptr(png));
    reader->outOfMemory = std::strstr(message, "Out of memory") != nullptr;
    AppLogDebug("PNG data refused: %s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message)
{
    AppLogDebug("PNG warning: %s", message);
}

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->length - reader->position) {
        png_error(png, "the data ends early");
    }
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Reads the header and asks for 8-bit B, G, R, A bytes whatever the file
// holds: on a little-endian machine each pixel is then the 0xAARRGGBB word
// the bitmap keeps. The number of interlace passes, or 0 on a fault.
int ReadHeader(Reader& reader, png_uint_32& width, png_uint_32& height)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png))) {
        return 0;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_set_user_limits(png, Graphics::Bitmap::MAX_SIDE, Graphics::Bitmap::MAX_SIDE);
    png_set_chunk_malloc_max(png, CHUNK_SIZE_LIMIT);
    png_set_chunk_cache_max(png, CHUNK_CACHE_LIMIT);
    // A damaged checksum is a damaged file, in any chunk.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC already guards the compressed pixels, and the same
    // compressed bytes always inflate to the same rows: the stream's own
    // Adler-32 over those rows adds no safety and costs a pass over every
    // byte decoded (web browsers skip it the same way).
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) {
        png_set_strip_16(png);  // the high byte, as 8-bit decoders read 16-bit files
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    }
    png_set_expand(png);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    png_set_swap_alpha(png);
#else
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#endif
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        return 0;
    }
    return passes;
}

// Decodes the rows one by one into a row that stays in the cache and adds
// each to pixels, which is thus written once (a zero-filled vector would be
// written twice); false on a fault.
bool ReadRows(Reader& reader, std::vector<std::uint32_t>& pixels, std::uint32_t* row, png_uint_32 width,
              png_uint_32 height)
{
    png_structp png = reader.png;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        pixels.insert(pixels.end(), row, row + width);  // within the capacity reserved: no allocation
    }
    return true;
}

// Interlaced pictures come in passes over the whole picture: every row is
// decoded in place, several times.
bool ReadPasses(Reader& reader, std::uint32_t* pixels, png_uint_32 width, png_uint_32 height, int passes)
{
    png_structp png = reader.png;
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width), nullptr);
        }
    }
    return true;
}

}  // namespace

result PngDecoder::Decode(const byte* data, std::size_t length, DecodedPixels& out)
{
    // The header alone decides whether the picture may be allocated.
    std::uint32_t declaredWidth = 0;
    std::uint32_t declaredHeight = 0;
    if (DeclaredSides(data, length, declaredWidth, declaredHeight) &&
        (declaredWidth > static_cast<std::uint32_t>(Graphics::Bitmap::MAX_SIDE) ||
         declaredHeight > static_cast<std::uint32_t>(Graphics::Bitmap::MAX_SIDE))) {
        return E_MAX_EXCEEDED;
    }
    if (!PixelChunksComplete(data, length))
        return E_INVALID_DATA;

    Reader reader;
    reader.data = data;
    reader.length = length;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    if (reader.png == nullptr)
        return E_OUT_OF_MEMORY;
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr)
        return E_OUT_OF_MEMORY;

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    const int passes = ReadHeader(reader, width, height);
    if (passes == 0)
        return reader.outOfMemory ? E_OUT_OF_MEMORY : E_INVALID_DATA;
    if (width < 1 || height < 1 || width > static_cast<png_uint_32>(Graphics::Bitmap::MAX_SIDE) ||
        height > static_cast<png_uint_32>(Graphics::Bitmap::MAX_SIDE)) {
        return E_MAX_EXCEEDED;
    }

    std::vector<std::uint32_t> pixels;
    std::vector<std::uint32_t> row;
    bool read = false;
    try {
        if (passes == 1) {
            pixels.reserve(static_cast<std::size_t>(width) * height);
            row.resize(width);
            read = ReadRows(reader, pixels, row.data(), width, height);
        } else {
            pixels.resize(static_cast<std::size_t>(width) * height);
            read = ReadPasses(reader, pixels.data(), width, height, passes);
        }
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
    if (!read)
        return reader.outOfMemory ? E_OUT_OF_MEMORY : E_INVALID_DATA;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.argb = std::move(pixels);
    return E_SUCCESS;
}

}}  // namespace Osp::Media
