#pragma once
// The downloads started by one Image's DecodeUrl. The image holds the only
// owning reference; work in flight (HTTP events, the time-out timer, posted
// completions) holds weak ones, so once the image is gone nothing reaches a
// listener. Destruction cancels every exchange and timer.

#include <map>
#include <memory>

#include "vuna/base/Uri.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"

namespace Osp { namespace Media {

class ImageDownloads : public std::enable_shared_from_this<ImageDownloads> {
public:
    ImageDownloads();
    ~ImageDownloads();
    ImageDownloads(const ImageDownloads&) = delete;
    ImageDownloads& operator=(const ImageDownloads&) = delete;

    // Starts the exchange and the time-out; the listener hears later.
    result Start(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format,
                 const Osp::Graphics::Dimension& destination, RequestId id, IImageDecodeUrlEventListener& listener,
                 long timeoutMs);

    class Download;  // one exchange and what it gathered

private:
    friend class Download;
    // Runs on the event thread, outside any HTTP callback: a posted
    // completion, or the time-out (timedOut).
    void Finish(RequestId id, bool timedOut);
    void PostFinish(RequestId id);

    std::map<RequestId, std::unique_ptr<Download>> m_downloads;
};

}}  // namespace Osp::Media
