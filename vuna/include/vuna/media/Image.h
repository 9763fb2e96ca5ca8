#pragma once
// Decoding of PNG, JPEG, GIF (first frame) and BMP pictures into bitmaps.
// Decoding never trusts the header: a picture that declares a side above
// Bitmap::MAX_SIDE, a cut or corrupt file, or data in no known format gives
// null and an error result, never a crash or an outsized allocation.

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Media {

enum ImageFormat {
    IMG_FORMAT_JPG = 1,
    IMG_FORMAT_PNG = 2,
    IMG_FORMAT_GIF = 3,
    IMG_FORMAT_BMP = 4,
    IMG_FORMAT_NONE = 0,  // recognise the format from the data
};

class Image : public Osp::Base::Object {
public:
    // Files larger than this are refused without being read whole.
    static const int MAX_FILE_BYTES = 32 * 1024 * 1024;

    Image() = default;
    ~Image() override = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    result Construct();

    // Decodes the file at a platform path ("/Res/name" names a file in the
    // running app's resource folder). The caller deletes the bitmap. Null and
    // the last result E_FILE_NOT_FOUND (no such file), E_UNSUPPORTED_FORMAT
    // (not a picture), E_INVALID_DATA (cut or corrupt), E_MAX_EXCEEDED (too
    // large), E_INVALID_STATE (not constructed), E_INVALID_ARG (unknown pixel
    // format), E_OUT_OF_MEMORY.
    Osp::Graphics::Bitmap* DecodeN(const Osp::Base::String& path, Osp::Graphics::BitmapPixelFormat format);
    // Decodes the bytes between the buffer's position and limit. A declared
    // format other than IMG_FORMAT_NONE must match the data
    // (E_UNSUPPORTED_FORMAT otherwise). The buffer's position is not moved.
    Osp::Graphics::Bitmap* DecodeN(const Osp::Base::ByteBuffer& data, ImageFormat declared,
                                   Osp::Graphics::BitmapPixelFormat format);

private:
    bool m_constructed = false;
};

}}  // namespace Osp::Media
