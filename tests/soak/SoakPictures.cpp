/*
 * Writes minimal PNG files by hand: the signature, an IHDR chunk, one IDAT chunk of
 * zlib-compressed rows and an empty IEND. Each chunk is framed by PutChunk with its length and a
 * CRC-32 from zlib. SolidPng fills every pixel with one opaque colour. PngDeclaringSize pairs any
 * declared size with 64 zero bytes of data, so the header and the data disagree.
 */
#include "SoakPictures.h"

#include <vector>

#include <zlib.h>

namespace TavroSoak {

namespace {

// PNG stores every multi-byte integer most significant byte first.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the 4-byte type and the data but not the length, which is why they are joined
    // here.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string Header(std::uint32_t width, std::uint32_t height)
{
    std::string ihdr;
    PutBigEndian(ihdr, width);
    PutBigEndian(ihdr, height);
    ihdr += '\x08';                // bit depth
    ihdr += '\x06';                // RGBA
    // The compression method, filter method and interlace bytes, all zero.
    ihdr += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", ihdr);
    return png;
}

std::string Compressed(const std::string& raw)
{
    // compressBound gives the worst-case output size; compress then lowers size to the bytes it
    // actually wrote.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> out(size);
    if (compress(out.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size())) !=
        Z_OK) {
        // On failure this gives an empty string, which still goes out as an empty IDAT chunk.
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

}  // namespace

std::string SolidPng(int width, int height, std::uint32_t rgb)
{
    // Each row is one filter byte followed by 4 bytes per pixel; a width of 3 gives 13 bytes.
    std::string row(1, '\0');  // filter type none
    for (int x = 0; x < width; ++x) {
        row += static_cast<char>((rgb >> 16) & 0xFF);
        row += static_cast<char>((rgb >> 8) & 0xFF);
        row += static_cast<char>(rgb & 0xFF);
        row += '\xFF';
    }
    std::string raw;
    // Reserves the whole raw image at once: rows times height.
    raw.reserve(row.size() * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += row;
    }
    std::string png = Header(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    PutChunk(png, "IDAT", Compressed(raw));
    PutChunk(png, "IEND", std::string());
    return png;
}

std::string PngDeclaringSize(std::uint32_t width, std::uint32_t height)
{
    std::string png = Header(width, height);
    // 64 zero bytes of data, whatever size the header declares.
    PutChunk(png, "IDAT", Compressed(std::string(64, '\0')));
    PutChunk(png, "IEND", std::string());
    return png;
}

}  // namespace TavroSoak
