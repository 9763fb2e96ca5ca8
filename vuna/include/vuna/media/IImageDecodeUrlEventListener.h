#pragma once
// The end of an Image::DecodeUrl download.
//
// Thread and order: once per download, on the event thread, never before
// DecodeUrl has returned; downloads end in any order (reqId tells which).
// pBitmap is the decoded, scaled picture on success and null on failure; it
// stays the platform's and is deleted after the call returns, so a receiver
// that keeps the picture copies it.
//
// During the call the receiver may start new downloads and may delete the
// Image that started this one (which cancels its other downloads).
//
// Nothing arrives once the Image is deleted.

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
