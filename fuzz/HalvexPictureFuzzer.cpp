// A rich ad's picture text as the server may send it: Base64 (wrapped or
// not, padded or not, or not Base64 at all) decoded and handed to the PNG
// decoder, as the answer handler does for each of its four pictures.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "QEXBase64.h"
#include "QEXUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string encoded(reinterpret_cast<const char*>(data), size);
    const std::string bytes = Tavro::QEXBase64::base64_decode(encoded);
    // Every four characters carry at most three bytes.
    Require(bytes.size() * 4 <= encoded.size() * 3, "Base64 gave more bytes than the text can carry");
    // The vector kernel the decoder picks must read every text as the scalar one does.
    Require(bytes == Tavro::QEXBase64::DecodeWith(Tavro::QEXBase64::Kernel::Scalar, encoded.data(), encoded.size()),
            "the Base64 kernels disagree");

    std::unique_ptr<Osp::Graphics::Bitmap> bitmap(
        Tavro::QEXUtil::ImageDataToBuffer(bytes.data(), static_cast<int>(bytes.size())));
    if (bitmap != nullptr) {
        Require(bitmap->GetWidth() >= 1 && bitmap->GetWidth() <= Osp::Graphics::Bitmap::MAX_SIDE &&
                    bitmap->GetHeight() >= 1 && bitmap->GetHeight() <= Osp::Graphics::Bitmap::MAX_SIDE,
                "a decoded picture has a side outside 1..MAX_SIDE");
        Require(bitmap->GetPixelFormat() == Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888,
                "an ad picture is not ARGB8888");
    }
    return 0;
}
