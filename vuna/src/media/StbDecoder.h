#pragma once
// JPEG, GIF (first frame) and BMP decoding with stb_image. stb_image trusts
// headers more than we do, so the size, for BMP and GIF the completeness of
// the data, for BMP the palette indices and for JPEG the tables
// (JpegCheck.h) are checked before it runs.

#include <cstddef>

#include "DecodedPixels.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Result.h"
#include "vuna/media/Image.h"

namespace Osp { namespace Media {

class StbDecoder {
public:
    // format is what the data's leading bytes say it is (JPG, GIF or BMP).
    // E_MAX_EXCEEDED for a side above Bitmap::MAX_SIDE, E_INVALID_DATA for a
    // cut or corrupt picture, E_OUT_OF_MEMORY when the pixels do not fit.
    static result Decode(const byte* data, std::size_t length, ImageFormat format, DecodedPixels& out);

    StbDecoder() = delete;
};

}}  // namespace Osp::Media
