/*
 * Runs the image's URL downloads, each a fetch filed by request id in m_downloads. Start files a
 * download only once its fetch has started. The fetch's callback holds this object weakly and
 * reaches Finish only while the object still exists. Finish removes the entry, turns the outcome
 * into a failure or a decoded and possibly scaled Bitmap, and reports it to the listener last.
 */
#include "media/ImageDownloads.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "net/HttpFetch.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/media/Image.h"

namespace Osp { namespace Media {

using Osp::Base::String;
using Osp::Graphics::Bitmap;

namespace {

String ResultCode(result r)
{
    char text[16];
    // Gives "0x" and eight hex digits, the form used for every error code here except an HTTP
    // status.
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(r));
    return String(text);
}

}  // namespace

struct ImageDownloads::Download {
    Osp::Net::Http::HttpFetch fetch;
    IImageDecodeUrlEventListener* pListener = nullptr;  // not owned
    Osp::Graphics::BitmapPixelFormat format = Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
    Osp::Graphics::Dimension destination;
};

ImageDownloads::ImageDownloads() = default;
ImageDownloads::~ImageDownloads() = default;

result ImageDownloads::Start(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format,
                             const Osp::Graphics::Dimension& destination, RequestId id,
                             IImageDecodeUrlEventListener& listener, long timeoutMs)
{
    std::string address;
    const Osp::Base::String text = url.ToString();
    for (char16_t c : text.ToU16String()) {
        address.push_back(static_cast<char>(c));  // a Uri holds ASCII only
    }
    try {
        std::unique_ptr<Download> download(new Download());
        download->pListener = &listener;
        download->format = format;
        download->destination = destination;
        Osp::Net::Http::HttpFetchRequest request;
        request.url = address;
        request.maxAnswerBytes = static_cast<std::size_t>(Image::MAX_FILE_BYTES);
        request.timeoutMs = timeoutMs;
        // The weak pointer keeps the callback from calling Finish on a destroyed object.
        // weak_from_this needs this object to be owned by a shared_ptr, as DecodeUrl makes it.
        const std::weak_ptr<ImageDownloads> self = weak_from_this();
        const result r = download->fetch.Start(request, [self, id](Osp::Net::Http::HttpFetchAnswer& answer) {
            if (const std::shared_ptr<ImageDownloads> owner = self.lock()) {
                owner->Finish(id, answer);
            }
        });
        if (IsFailed(r)) {
            return r;
        }
        m_downloads[id] = std::move(download);
        return E_SUCCESS;
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
}

void ImageDownloads::Finish(RequestId id, Osp::Net::Http::HttpFetchAnswer& answer)
{
    const auto it = m_downloads.find(id);
    if (it == m_downloads.end()) {
        return;
    }
    // The fetch is over; the download goes with this call.
    std::unique_ptr<Download> download = std::move(it->second);
    m_downloads.erase(it);

    result r = E_SUCCESS;
    String errorCode;
    String errorMessage;
    std::unique_ptr<Bitmap> bitmap;
    // The cases are checked in order: timeout, over-limit, any other failed exchange, then an HTTP
    // status that is not OK, whose number becomes the error code.
    if (answer.r == E_TIMEOUT) {
        r = E_TIMEOUT;
        errorCode = ResultCode(r);
        errorMessage = "The picture did not arrive in time.";
    } else if (answer.r == E_MAX_EXCEEDED) {
        r = E_MAX_EXCEEDED;
        errorCode = ResultCode(r);
        errorMessage = "The picture is too large.";
    } else if (IsFailed(answer.r)) {
        r = answer.r;
        errorCode = ResultCode(r);
        errorMessage = GetErrorMessage(r);
    } else if (!answer.IsOk()) {
        r = E_FAILURE;
        errorCode.Append(answer.status);
        errorMessage = "The server did not send the picture.";
    } else {
        Osp::Base::ByteBuffer bytes;
        Image decoder;
        // An empty body gives an empty buffer, which DecodeN refuses with E_UNSUPPORTED_FORMAT, so
        // it is reported as not decodable.
        r = bytes.Construct(static_cast<int>(answer.body.size()));
        if (!IsFailed(r) && !answer.body.empty()) {
            r = bytes.SetArray(reinterpret_cast<const byte*>(answer.body.data()), 0,
                               static_cast<int>(answer.body.size()));
        }
        // Flip makes the bytes just written the part DecodeN reads.
        bytes.Flip();
        if (!IsFailed(r)) {
            r = decoder.Construct();
        }
        if (!IsFailed(r)) {
            bitmap.reset(decoder.DecodeN(bytes, IMG_FORMAT_NONE, download->format));
            r = bitmap ? E_SUCCESS : GetLastResult();
        }
        const Osp::Graphics::Dimension& size = download->destination;
        // Scaling happens only when both sides are positive and the size differs, so 0 x 0 keeps
        // the decoded size.
        if (bitmap && size.width > 0 && size.height > 0 && bitmap->GetSize() != size) {
            bitmap.reset(bitmap->ScaleN(size));
            r = bitmap ? E_SUCCESS : GetLastResult();
        }
        if (!bitmap) {
            // A null bitmap with no failure recorded is still reported, as E_FAILURE.
            r = IsFailed(r) ? r : E_FAILURE;
            errorCode = ResultCode(r);
            errorMessage = "The downloaded data is not a picture that can be decoded.";
        }
    }
    // On failure the listener gets a null bitmap. On success the bitmap stays owned here and is
    // deleted when this call returns, so the listener must copy what it keeps.
    if (IsFailed(r)) {
        bitmap.reset();
        AppLog("Picture download %lu failed (0x%08X).", id, static_cast<unsigned>(r));
    }
    // Last: the listener may delete the image, and with it this object.
    download->pListener->OnImageDecodeUrlReceived(id, bitmap.get(), r, errorCode, errorMessage);
}

}}  // namespace Osp::Media
