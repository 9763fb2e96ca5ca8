// Painting the banner: for each kind of ad, the library's paint of the
// current ad (what the service does when an answer or a banner picture
// arrives) followed by the platform painting the banner's three controls,
// and the render of the whole 480x800 screen showing that ad.
// (The map screens' paints: MapPaintBench.cpp.)
//
// Argument: the ad (0 text, 1 image, 2 rich).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchHost.h"
#include "BenchInputs.h"
#include "QEXConstants.h"
#include "QEXResponse.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/media/Image.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/device/Screen.h"

namespace {

using Osp::Graphics::Bitmap;

enum AdKind { TEXT = 0, IMAGE = 1, RICH = 2 };
const char* const LABELS[] = {"text", "image", "rich"};

Bitmap* DecodeN(const std::string& png)
{
    Osp::Base::ByteBuffer buffer;
    Osp::Media::Image decoder;
    if (IsFailed(buffer.Construct(static_cast<int>(png.size()))) ||
        IsFailed(buffer.SetArray(reinterpret_cast<const byte*>(png.data()), 0, static_cast<int>(png.size()))) ||
        IsFailed(decoder.Construct())) {
        return nullptr;
    }
    buffer.Flip();
    return decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_PNG, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888);
}

// The service with one ad of the given kind in its record, painted once.
class PaintedAd {
public:
    explicit PaintedAd(AdKind kind) : m_kind(kind)
    {
        if (!m_host.IsReady()) {
            return;
        }
        const bench::RichAnswer& rich = bench::RichAnswerOf(60 << 10, false);
        m_banner.reset(DecodeN(rich.pngs[0]));
        if (m_banner == nullptr) {
            return;
        }
        Tavro::QEXEndUserCheckinResponse& ad = *m_host.Service().m_pEUCheckinRes;
        ad.m_campaignId = "3";
        ad.m_latitude = "39.952600";
        ad.m_longitude = "-75.165200";
        ad.m_advertiserName = "Reading Terminal Deli";
        ad.m_AdWebURL = "http://www.reading-deli.example/menu";
        if (kind == RICH) {
            delete ad.m_pBannerBmp;
            ad.m_pBannerBmp = DecodeN(rich.pngs[0]);
        }
        ad.m_responseType = kind == TEXT ? ::text : kind == IMAGE ? ::image : ::halvex;
        m_ready = Paint();
    }

    bool IsReady() const { return m_ready; }
    bench::BenchHost& Host() { return m_host; }

    // What the service does for this ad; false when the banner is missing.
    bool Paint()
    {
        Tavro::QEXService& service = m_host.Service();
        if (m_kind == IMAGE) {
            // The banner picture of an image ad arrives from its download.
            service.OnImageDecodeUrlReceived(0, m_banner.get(), E_SUCCESS, L"", L"");
        } else {
            service.m_pEUCheckinRes->m_bNewAd = true;
            service.HandleEnduserCheckinResponse();
        }
        return m_host.Form().GetControl(L"BannerImageControl", true) != nullptr;
    }

    // The banner's controls onto a screen canvas, each where it stands.
    void PaintBannerControls(Osp::Graphics::Canvas& screen)
    {
        for (const wchar_t* name : {L"MainBannerControl", L"BannerImageControl", L"BannerButtonControl"}) {
            Osp::Ui::Control* pControl = m_host.Form().GetControl(name, true);
            if (pControl != nullptr) {
                const Osp::Graphics::Rectangle bounds = pControl->GetBounds();
                pControl->Paint(screen, Osp::Graphics::Point(bounds.x, bounds.y));
            }
        }
    }

private:
    AdKind m_kind;
    bench::BenchHost m_host;
    std::unique_ptr<Bitmap> m_banner;
    bool m_ready = false;
};

void BM_Paint_Banner(benchmark::State& state)
{
    const AdKind kind = static_cast<AdKind>(state.range(0));
    PaintedAd ad(kind);
    Osp::Graphics::Canvas screen;
    if (!ad.IsReady() || IsFailed(screen.Construct(Osp::Graphics::Rectangle(0, 0, 480, 800)))) {
        state.SkipWithError("the banner could not be set up");
        return;
    }
    for (auto _ : state) {
        ad.Paint();
        ad.PaintBannerControls(screen);
        if (kind == RICH) {
            // Each paint of a rich ad sends an impression report.
            state.PauseTiming();
            bench::BenchHost::Drain();
            state.ResumeTiming();
        }
    }
    state.SetLabel(LABELS[kind]);
}

void BM_Paint_Frame(benchmark::State& state)
{
    const AdKind kind = static_cast<AdKind>(state.range(0));
    PaintedAd ad(kind);
    if (!ad.IsReady()) {
        state.SkipWithError("the banner could not be set up");
        return;
    }
    bench::BenchHost::Drain();
    for (auto _ : state) {
        std::unique_ptr<Bitmap> screen(VunaDevice::Screen::RenderN(ad.Host().Frame()));
        if (screen == nullptr) {
            state.SkipWithError("the frame did not render");
            return;
        }
        benchmark::DoNotOptimize(screen.get());
    }
    state.SetLabel(LABELS[kind]);
}

}  // namespace

BENCHMARK(BM_Paint_Banner)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Frame)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
