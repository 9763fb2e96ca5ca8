#pragma once
// The downloads started by one Image's DecodeUrl. The image holds the only
// owning reference; posted completions hold weak ones, so once the image is
// gone nothing reaches a listener. Destruction cancels every download.

#include <map>
#include <memory>

#include "vuna/base/Uri.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/IImageDecodeUrlEventListener.h"

namespace Osp { namespace Net { namespace Http {
struct HttpFetchAnswer;
}}}  // namespace Osp::Net::Http

namespace Osp { namespace Media {

class ImageDownloads : public std::enable_shared_from_this<ImageDownloads> {
public:
    ImageDownloads();
    ~ImageDownloads();
    ImageDownloads(const ImageDownloads&) = delete;
    ImageDownloads& operator=(const ImageDownloads&) = delete;

    // Starts the download with its time-out; the listener hears later.
    result Start(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format,
                 const Osp::Graphics::Dimension& destination, RequestId id, IImageDecodeUrlEventListener& listener,
                 long timeoutMs);

    struct Download;  // one fetch and what to do with its answer

private:
    // Runs on the event thread, outside any HTTP callback.
    void Finish(RequestId id, Osp::Net::Http::HttpFetchAnswer& answer);

    std::map<RequestId, std::unique_ptr<Download>> m_downloads;
};

}}  // namespace Osp::Media
