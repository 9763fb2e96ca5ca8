#pragma once
// Decoding of PNG, JPEG, GIF (first frame) and BMP pictures into bitmaps.
// Decoding never trusts the header: a picture that declares a side above
// Bitmap::MAX_SIDE, a cut or corrupt file, or data in no known format gives
// null and an error result, never a crash or an outsized allocation.

#include <memory>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/base/Uri.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"

namespace Osp { namespace Media {

enum ImageFormat {
    IMG_FORMAT_JPG = 1,
    IMG_FORMAT_PNG = 2,
    IMG_FORMAT_GIF = 3,
    IMG_FORMAT_BMP = 4,
    IMG_FORMAT_NONE = 0,  // recognise the format from the data
};

class ImageDownloads;  // the downloads of DecodeUrl, private to the platform

class Image : public Osp::Base::Object {
public:
    // Files larger than this are refused without being read whole.
    static const int MAX_FILE_BYTES = 32 * 1024 * 1024;

    Image() = default;
    ~Image() override = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // E_INVALID_STATE when called a second time.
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

    // Downloads the picture at url (http or https) with the platform's HTTP
    // client, decodes it (any format above), scales it to destWidth x
    // destHeight when both are positive and differ from its size, and hands
    // it to listener.OnImageDecodeUrlReceived on the event thread, never
    // before this call has returned. reqId receives a new id for the
    // download. Failures (an aborted or non-2xx exchange, a picture that does
    // not decode, no answer within timeoutMs on the platform clock) reach
    // the listener as a null bitmap and an error result. Deleting the image
    // cancels its downloads: nothing is delivered afterwards. Immediate
    // results: E_INVALID_STATE (not constructed), E_INVALID_ARG (not an http
    // or https address, unknown pixel format, timeoutMs below 1), or the HTTP
    // client's refusal to start.
    result DecodeUrl(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format, int destWidth,
                     int destHeight, RequestId& reqId, IImageDecodeUrlEventListener& listener, long timeoutMs);

private:
    bool m_constructed = false;
    std::shared_ptr<ImageDownloads> m_downloads;  // made by the first DecodeUrl; goes with the image
};

}}  // namespace Osp::Media
