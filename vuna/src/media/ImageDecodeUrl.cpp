/*
 * Starts decoding a picture fetched over HTTP or HTTPS. The download and the later callback are
 * left to an ImageDownloads, made on first use and kept by the image.
 */
#include "vuna/media/Image.h"

#include <new>

#include "base/LastResult.h"
#include "media/ImageDownloads.h"

namespace Osp { namespace Media {

namespace {

// Unique for the whole run, so that a listener serving several images can
// tell its downloads apart.
RequestId g_lastRequestId = 0;

bool IsWebScheme(const Osp::Base::String& scheme)
{
    // Only ASCII letters are folded, so "HTTPS" passes and "ftp" does not.
    std::u16string lower = scheme.ToU16String();
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return lower == u"http" || lower == u"https";
}

}  // namespace

result Image::DecodeUrl(const Osp::Base::Utility::Uri& url, Osp::Graphics::BitmapPixelFormat format, int destWidth,
                        int destHeight, RequestId& reqId, IImageDecodeUrlEventListener& listener, long timeoutMs)
{
    if (!m_constructed) {
        return Recorded(E_INVALID_STATE);
    }
    // destWidth and destHeight are not checked here; a side of zero or less later means no
    // scaling.
    if (!IsWebScheme(url.GetScheme()) || url.GetHost().IsEmpty() || timeoutMs < 1 ||
        (format != Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888 &&
         format != Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565)) {
        return Recorded(E_INVALID_ARG);
    }
    try {
        if (!m_downloads) {
            m_downloads = std::make_shared<ImageDownloads>();
        }
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    // The id is used up even if Start fails, and reqId is written only on success.
    const RequestId id = ++g_lastRequestId;
    const result r =
        m_downloads->Start(url, format, Osp::Graphics::Dimension(destWidth, destHeight), id, listener, timeoutMs);
    if (IsFailed(r)) {
        return Recorded(r);
    }
    reqId = id;
    return Recorded(E_SUCCESS);
}

}}  // namespace Osp::Media
