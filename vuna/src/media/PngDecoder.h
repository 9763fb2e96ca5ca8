#pragma once
// PNG decoding with libpng. The picture's declared size is checked against
// Bitmap::MAX_SIDE before any pixel memory is taken.

#include <cstddef>

#include "DecodedPixels.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Media {

class PngDecoder {
public:
    // E_MAX_EXCEEDED for a side above Bitmap::MAX_SIDE, E_INVALID_DATA for a
    // cut or corrupt stream, E_OUT_OF_MEMORY when the pixels do not fit.
    static result Decode(const byte* data, std::size_t length, DecodedPixels& out);

    PngDecoder() = delete;
};

}}  // namespace Osp::Media
