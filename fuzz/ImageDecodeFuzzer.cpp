// Arbitrary bytes through the platform's picture decoder, which recognises
// PNG, JPEG, GIF and BMP by their first bytes, into both pixel formats.
// Downloaded image ads reach it this way with bytes from any server.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzCheck.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/media/Image.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::BitmapPixelFormat;

const BitmapPixelFormat PIXEL_FORMATS[] = {Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
                                           Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return 0;
    }
    // Exactly as large as the data, so a read past the limit leaves the
    // allocation and AddressSanitizer sees it.
    Osp::Base::ByteBuffer buffer;
    const int count = static_cast<int>(size);
    if (IsFailed(buffer.Construct(count)) || IsFailed(buffer.SetArray(data, 0, count))) {
        return 0;
    }
    buffer.Flip();
    Osp::Media::Image decoder;
    Require(!IsFailed(decoder.Construct()), "a new decoder did not construct");

    for (const BitmapPixelFormat format : PIXEL_FORMATS) {
        std::unique_ptr<Bitmap> bitmap(decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_NONE, format));
        Require(buffer.GetPosition() == 0 && buffer.GetLimit() == count, "decoding moved the buffer");
        if (bitmap != nullptr) {
            Require(bitmap->GetWidth() >= 1 && bitmap->GetWidth() <= Bitmap::MAX_SIDE && bitmap->GetHeight() >= 1 &&
                        bitmap->GetHeight() <= Bitmap::MAX_SIDE,
                    "a decoded picture has a side outside 1..MAX_SIDE");
            Require(bitmap->GetPixelFormat() == format, "a picture came back in another pixel format");
        }
    }
    return 0;
}
