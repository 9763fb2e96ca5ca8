#include "media/ImageDownloads.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Clock.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "vuna/media/Image.h"
#include "vuna/net/HttpSession.h"
#include "vuna/net/HttpTransaction.h"
#include "vuna/net/IHttpTransactionEventListener.h"

namespace Osp { namespace Media {

using Osp::Base::String;
using Osp::Base::Runtime::Clock;
using Osp::Graphics::Bitmap;
using Osp::Net::Http::HttpSession;
using Osp::Net::Http::HttpTransaction;

namespace {

String ResultCode(result r)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(r));
    return String(text);
}

}  // namespace

class ImageDownloads::Download : public Osp::Net::Http::IHttpTransactionEventListener {
public:
    Download(ImageDownloads& owner, RequestId id) : m_owner(owner.weak_from_this()), m_id(id) {}
    ~Download() override
    {
        // The exchange goes before the listener it reports to.
        transaction.reset();
        session.reset();
    }

    void OnTransactionReadyToRead(HttpSession&, HttpTransaction& transaction, int) override
    {
        if (m_over) {
            return;
        }
        const std::unique_ptr<Osp::Base::ByteBuffer> bytes(transaction.GetResponse()->ReadBodyN());
        if (!bytes) {
            return;
        }
        const std::size_t count = static_cast<std::size_t>(bytes->GetRemaining());
        if (body.size() + count > static_cast<std::size_t>(Image::MAX_FILE_BYTES)) {
            tooLarge = true;
            Over();
            return;
        }
        body.append(reinterpret_cast<const char*>(bytes->GetPointer()) + bytes->GetPosition(), count);
    }
    void OnTransactionAborted(HttpSession&, HttpTransaction&, result r) override
    {
        aborted = IsFailed(r) ? r : E_FAILURE;
        Over();
    }
    void OnTransactionReadyToWrite(HttpSession&, HttpTransaction&, int) override {}
    void OnTransactionHeaderCompleted(HttpSession&, HttpTransaction& transaction, int, bool) override
    {
        status = transaction.GetResponse()->GetHttpStatusCode();
        statusText = transaction.GetResponse()->GetStatusText();
    }
    void OnTransactionCompleted(HttpSession&, HttpTransaction&) override { Over(); }
    void OnTransactionCertVerificationRequiredN(HttpSession&, HttpTransaction&, String* pCert) override
    {
        delete pCert;
    }

    IImageDecodeUrlEventListener* pListener = nullptr;  // not owned
    Osp::Graphics::BitmapPixelFormat format = Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
    Osp::Graphics::Dimension destination;
    Clock::TimerId timer = 0;
    std::string body;
    int status = 0;
    std::string statusText;
    result aborted = E_SUCCESS;
    bool tooLarge = false;
    std::unique_ptr<HttpSession> session;
    std::unique_ptr<HttpTransaction> transaction;

private:
    // The exchange is decided; the rest happens outside this HTTP callback,
    // where the transaction may be deleted.
    void Over()
    {
        if (m_over) {
            return;
        }
        m_over = true;
        if (const std::shared_ptr<ImageDownloads> owner = m_owner.lock()) {
            owner->PostFinish(m_id);
        }
    }

    std::weak_ptr<ImageDownloads> m_owner;
    RequestId m_id;
    bool m_over = false;
};

ImageDownloads::ImageDownloads() = default;

ImageDownloads::~ImageDownloads()
{
    for (auto& entry : m_downloads) {
        Clock::Cancel(entry.second->timer);
    }
}

result ImageDownloads::Start(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format,
                             const Osp::Graphics::Dimension& destination, RequestId id,
                             IImageDecodeUrlEventListener& listener, long timeoutMs)
{
    try {
        std::unique_ptr<Download> download(new Download(*this, id));
        download->pListener = &listener;
        download->format = format;
        download->destination = destination;
        download->session.reset(new HttpSession());
        result r = download->session->Construct(url.ToString());
        if (IsFailed(r)) {
            return r;
        }
        download->transaction.reset(download->session->OpenTransactionN());
        if (!download->transaction) {
            return IsFailed(GetLastResult()) ? GetLastResult() : E_FAILURE;
        }
        r = download->transaction->AddHttpTransactionListener(*download);
        Osp::Net::Http::HttpRequest* pRequest = download->transaction->GetRequest();
        if (!IsFailed(r) && pRequest == nullptr) {
            r = E_FAILURE;
        }
        if (!IsFailed(r)) {
            r = pRequest->SetUri(url.ToString());
        }
        if (!IsFailed(r)) {
            r = pRequest->SetMethod(Osp::Net::Http::NET_HTTP_METHOD_GET);
        }
        if (!IsFailed(r)) {
            r = download->transaction->Submit();
        }
        if (IsFailed(r)) {
            return r;
        }
        const std::weak_ptr<ImageDownloads> self = weak_from_this();
        download->timer = Clock::Schedule(timeoutMs, [self, id] {
            if (const std::shared_ptr<ImageDownloads> owner = self.lock()) {
                owner->Finish(id, true);
            }
        });
        if (download->timer == 0) {
            return E_OUT_OF_MEMORY;
        }
        const Clock::TimerId timer = download->timer;
        try {
            m_downloads[id] = std::move(download);
        } catch (const std::bad_alloc&) {
            Clock::Cancel(timer);
            throw;
        }
        return E_SUCCESS;
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
}

void ImageDownloads::PostFinish(RequestId id)
{
    const std::weak_ptr<ImageDownloads> self = weak_from_this();
    Osp::Base::Runtime::EventLoop::Post([self, id] {
        if (const std::shared_ptr<ImageDownloads> owner = self.lock()) {
            owner->Finish(id, false);
        }
    });
}

void ImageDownloads::Finish(RequestId id, bool timedOut)
{
    const auto it = m_downloads.find(id);
    if (it == m_downloads.end()) {
        return;  // the other of completion and time-out came first
    }
    std::unique_ptr<Download> download = std::move(it->second);
    m_downloads.erase(it);
    Clock::Cancel(download->timer);
    download->transaction.reset();
    download->session.reset();

    result r = E_SUCCESS;
    String errorCode;
    String errorMessage;
    std::unique_ptr<Bitmap> bitmap;
    if (timedOut) {
        r = E_TIMEOUT;
        errorCode = ResultCode(r);
        errorMessage = "The picture did not arrive in time.";
    } else if (download->tooLarge) {
        r = E_MAX_EXCEEDED;
        errorCode = ResultCode(r);
        errorMessage = "The picture is too large.";
    } else if (IsFailed(download->aborted)) {
        r = download->aborted;
        errorCode = ResultCode(r);
        errorMessage = GetErrorMessage(r);
    } else if (download->status < 200 || download->status > 299) {
        r = E_FAILURE;
        errorCode.Append(download->status);
        errorMessage = "The server did not send the picture.";
    } else {
        Osp::Base::ByteBuffer bytes;
        Image decoder;
        r = bytes.Construct(static_cast<int>(download->body.size()));
        if (!IsFailed(r) && !download->body.empty()) {
            r = bytes.SetArray(reinterpret_cast<const byte*>(download->body.data()), 0,
                               static_cast<int>(download->body.size()));
        }
        bytes.Flip();
        if (!IsFailed(r)) {
            r = decoder.Construct();
        }
        if (!IsFailed(r)) {
            bitmap.reset(decoder.DecodeN(bytes, IMG_FORMAT_NONE, download->format));
            r = bitmap ? E_SUCCESS : GetLastResult();
        }
        const Osp::Graphics::Dimension& size = download->destination;
        if (bitmap && size.width > 0 && size.height > 0 && bitmap->GetSize() != size) {
            bitmap.reset(bitmap->ScaleN(size));
            r = bitmap ? E_SUCCESS : GetLastResult();
        }
        if (!bitmap) {
            r = IsFailed(r) ? r : E_FAILURE;
            errorCode = ResultCode(r);
            errorMessage = "The downloaded data is not a picture that can be decoded.";
        }
    }
    if (IsFailed(r)) {
        bitmap.reset();
        AppLog("Picture download %lu failed (0x%08X).", id, static_cast<unsigned>(r));
    }
    // Last: the listener may delete the image, and with it this object once
    // the caller's reference goes.
    download->pListener->OnImageDecodeUrlReceived(id, bitmap.get(), r, errorCode, errorMessage);
}

}}  // namespace Osp::Media
