#pragma once
// The end of an Image::DecodeUrl download. Called once on the event thread.
// pBitmap is the decoded, scaled picture on success and null on failure; it
// stays the platform's and is deleted after the call returns, so a receiver
// that keeps the picture copies it.

#include "vuna/base/String.h"
#include "vuna/graphics/Bitmap.h"

namespace Osp { namespace Media {

typedef unsigned long RequestId;

class IImageDecodeUrlEventListener {
public:
    virtual ~IImageDecodeUrlEventListener() = default;
    virtual void OnImageDecodeUrlReceived(RequestId reqId, Osp::Graphics::Bitmap* pBitmap, result r,
                                          const Osp::Base::String errorCode, const Osp::Base::String errorMessage) = 0;
};

}}  // namespace Osp::Media
