/*
 * Decodes a picture file or byte buffer into a Bitmap. Both DecodeN overloads need Construct first
 * and check the pixel format, then hand the bytes to DecodeBytes. DecodeBytes tells the format
 * from the leading bytes, sends PNG to PngDecoder and the other known formats to StbDecoder, and
 * builds the Bitmap from the pixels. A file is read whole by ReadFile, its size capped at
 * MAX_FILE_BYTES. Every failure sets the last result and returns null.
 */
#include "vuna/media/Image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DecodedPixels.h"
#include "PngDecoder.h"
#include "StbDecoder.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/Log.h"

namespace Osp { namespace Media {

using Osp::Graphics::Bitmap;
using Osp::Graphics::BitmapPixelFormat;

// Gives the constant declared in the class its one definition, which the language requires
// wherever it is odr-used.
const int Image::MAX_FILE_BYTES;

namespace {

Bitmap* Fail(result r)
{
    SetLastResult(r);
    return nullptr;
}

bool IsKnownPixelFormat(BitmapPixelFormat format)
{
    return format == Graphics::BITMAP_PIXEL_FORMAT_RGB565 || format == Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
}

bool StartsWith(const byte* data, std::size_t length, const char* magic, std::size_t magicLength)
{
    // The length is compared first, so memcmp never reads past a buffer shorter than the magic
    // bytes.
    return length >= magicLength && std::memcmp(data, magic, magicLength) == 0;
}

// The leading bytes decide the format; file names and declared types can lie.
ImageFormat DetectFormat(const byte* data, std::size_t length)
{
    if (StartsWith(data, length, "\x89PNG", 4))
        return IMG_FORMAT_PNG;
    if (StartsWith(data, length, "\xFF\xD8\xFF", 3))
        return IMG_FORMAT_JPG;
    if (StartsWith(data, length, "GIF87a", 6) || StartsWith(data, length, "GIF89a", 6))
        return IMG_FORMAT_GIF;
    if (StartsWith(data, length, "BM", 2))
        return IMG_FORMAT_BMP;
    // Empty or too-short data also ends up here.
    return IMG_FORMAT_NONE;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

result NotFoundOrUnreadable(int error)
{
    // ENOENT and ENOTDIR mean the path names nothing; any other error, such as a missing
    // permission, counts as a read failure.
    return error == ENOENT || error == ENOTDIR ? E_FILE_NOT_FOUND : E_READ_FAILED;
}

// A directory or a pipe is no picture file (and opening a pipe would wait for
// a writer); a file above the limit is refused unread.
result CheckFile(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return E_FILE_NOT_FOUND;
    if (info.st_size > Image::MAX_FILE_BYTES)
        return E_MAX_EXCEEDED;
    return E_SUCCESS;
}

// Reads the whole file. It is checked before opening and again through the
// open file, so a file swapped in between cannot slip past the checks.
result ReadFile(const std::string& path, std::vector<byte>& bytes)
{
    struct stat info;
    // Checking by path before opening keeps fopen from ever touching a pipe or an over-large file.
    if (stat(path.c_str(), &info) != 0)
        return NotFoundOrUnreadable(errno);
    result r = CheckFile(info);
    if (IsFailed(r))
        return r;

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return NotFoundOrUnreadable(errno);
    if (fstat(fileno(file.get()), &info) != 0)
        return E_READ_FAILED;
    r = CheckFile(info);
    if (IsFailed(r))
        return r;

    bytes.resize(static_cast<std::size_t>(info.st_size));
    // A file that shrank since fstat gives fewer bytes; the decoder then sees
    // a cut picture.
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    // A short count with no stream error means the end of the file came early, so only a real
    // error fails.
    if (got < bytes.size() && std::ferror(file.get()))
        return E_READ_FAILED;
    bytes.resize(got);
    return E_SUCCESS;
}

Bitmap* DecodeBytes(const byte* data, std::size_t length, ImageFormat declared, BitmapPixelFormat format)
{
    // Buffers from DecodeN(ByteBuffer) never pass CheckFile, so the size cap is applied here as
    // well.
    if (length > static_cast<std::size_t>(Image::MAX_FILE_BYTES))
        return Fail(E_MAX_EXCEEDED);
    const ImageFormat actual = DetectFormat(data, length);
    // A declared format must match the detected one. JPG declared over PNG bytes fails with
    // E_UNSUPPORTED_FORMAT, while NONE accepts whatever is detected.
    if (actual == IMG_FORMAT_NONE || (declared != IMG_FORMAT_NONE && declared != actual)) {
        return Fail(E_UNSUPPORTED_FORMAT);
    }

    DecodedPixels pixels;
    const result decoded = actual == IMG_FORMAT_PNG ? PngDecoder::Decode(data, length, pixels)
                                                    : StbDecoder::Decode(data, length, actual, pixels);
    if (IsFailed(decoded))
        return Fail(decoded);

    // new may throw std::bad_alloc, which both callers catch, and the unique_ptr deletes the
    // bitmap if Construct fails.
    std::unique_ptr<Bitmap> bitmap(new Bitmap());
    const result constructed =
        bitmap->Construct(std::move(pixels.argb), Graphics::Dimension(pixels.width, pixels.height), format);
    if (IsFailed(constructed))
        return Fail(constructed);
    SetLastResult(E_SUCCESS);
    return bitmap.release();
}

}  // namespace

result Image::Construct()
{
    // A second Construct fails and leaves the object as it was.
    if (m_constructed) {
        SetLastResult(E_INVALID_STATE);
        return E_INVALID_STATE;
    }
    m_constructed = true;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

Bitmap* Image::DecodeN(const Osp::Base::String& path, BitmapPixelFormat format)
{
    if (!m_constructed)
        return Fail(E_INVALID_STATE);
    if (!IsKnownPixelFormat(format))
        return Fail(E_INVALID_ARG);
    try {
        const std::string filePath = Osp::App::AppInfo::ToFilePath(path);
        std::vector<byte> bytes;
        const result read = ReadFile(filePath, bytes);
        if (IsFailed(read)) {
            AppLogDebug("Cannot read picture file %s.", filePath.c_str());
            return Fail(read);
        }
        // The file's own bytes decide its format, so none is declared.
        return DecodeBytes(bytes.data(), bytes.size(), IMG_FORMAT_NONE, format);
    } catch (const std::bad_alloc&) {
        return Fail(E_OUT_OF_MEMORY);
    }
}

Bitmap* Image::DecodeN(const Osp::Base::ByteBuffer& data, ImageFormat declared, BitmapPixelFormat format)
{
    if (!m_constructed)
        return Fail(E_INVALID_STATE);
    if (!IsKnownPixelFormat(format))
        return Fail(E_INVALID_ARG);
    switch (declared) {
    case IMG_FORMAT_NONE:
    case IMG_FORMAT_JPG:
    case IMG_FORMAT_PNG:
    case IMG_FORMAT_GIF:
    case IMG_FORMAT_BMP:
        break;
    default:
        return Fail(E_INVALID_ARG);
    }
    // Decoding covers the bytes from the buffer's position to its limit; the position itself is
    // not moved.
    const byte* start = data.GetPointer();
    if (start == nullptr || data.GetRemaining() <= 0)
        return Fail(E_UNSUPPORTED_FORMAT);
    try {
        return DecodeBytes(start + data.GetPosition(), static_cast<std::size_t>(data.GetRemaining()), declared, format);
    } catch (const std::bad_alloc&) {
        return Fail(E_OUT_OF_MEMORY);
    }
}

}}  // namespace Osp::Media
