// Painting the banner: for each kind of ad, the library's paint of the
// current ad (what the service does when an answer or a banner picture
// arrives) followed by the platform painting the banner's three controls,
// and the render of the whole 480x800 screen showing that ad. Beside them
// their anchors (DirectPaint.h): pango laying out and painting the text
// ad's text in the same box, and cairo compositing the same layers of the
// screen (the same fills, pictures and texts, read once from the host's
// controls) and copying the frame's pixels out, as the render hands them
// over. (The map screens' paints: MapPaintBench.cpp.)
//
// Argument: the ad (0 text, 1 image, 2 rich).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchHost.h"
#include "BenchInputs.h"
#include "DirectPaint.h"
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
const wchar_t* const BANNER_CONTROLS[] = {L"MainBannerControl", L"BannerImageControl", L"BannerButtonControl"};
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
        // The banner's button shows the service's pictures, found in the
        // host's resource folder.
        const auto* pButton =
            dynamic_cast<const Osp::Ui::Controls::Button*>(m_host.Form().GetControl(L"BannerButtonControl", true));
        m_ready = Paint() && pButton != nullptr && pButton->GetNormalBackgroundBitmap() != nullptr;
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
        for (const wchar_t* name : BANNER_CONTROLS) {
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

// What the host's screen is made of, read from its controls once: each
// layer in the order the platform paints it, at its place on the screen.
// The platform's metrics of a 480x800 screen: a 60-pixel title bar with a
// 2-pixel accent and 28-pixel bold title, an 80-pixel softkey bar with a
// 2-pixel edge, 8 pixels of padding, 24-pixel text by default.
class ScreenLayers {
public:
    enum Part { WHOLE_SCREEN, BANNER };

    ScreenLayers(bench::BenchHost& host, Part part)
    {
        using bench::Box;
        const Osp::Ui::Controls::Form& form = host.Form();
        const Osp::Graphics::Rectangle screen = host.Frame().GetCanvasBounds();
        const Osp::Graphics::Rectangle formBounds = form.GetAbsoluteBounds();
        if (part == WHOLE_SCREEN) {
            AddFill(Box{0, 0, screen.width, screen.height}, 0xFF101010u);
            AddFill(Box{formBounds.x, formBounds.y, formBounds.width, formBounds.height},
                    bench::DirectPainter::Argb(form.GetBackgroundColor()));
            AddFill(Box{formBounds.x, formBounds.y, formBounds.width, 60}, 0xFF24456Eu);
            AddFill(Box{formBounds.x, formBounds.y + 58, formBounds.width, 2}, 0xFF5B8BD0u);
            AddText(Box{formBounds.x + 16, formBounds.y, formBounds.width - 32, 58}, form.GetTitleText(), 28, true,
                    0xFFFFFFFFu, false, false);
        }
        for (int i = 0; i < form.GetControlCount(); ++i) {
            const Osp::Ui::Control* pControl = form.GetControl(i);
            if (!pControl->GetShowState() || (part == BANNER && !IsBannerControl(*pControl))) {
                continue;
            }
            const Osp::Graphics::Rectangle r = pControl->GetAbsoluteBounds();
            const Box box{r.x, r.y, r.width, r.height};
            if (const auto* pLabel = dynamic_cast<const Osp::Ui::Controls::Label*>(pControl)) {
                if (pLabel->GetBackgroundColor().GetAlpha() > 0) {
                    AddFill(box, bench::DirectPainter::Argb(pLabel->GetBackgroundColor()));
                }
                AddPicture(box, pLabel->GetBackgroundBitmap());
                const int size = pLabel->GetTextSize() > 0 ? pLabel->GetTextSize() : 24;
                AddText(Box{r.x + 8, r.y, r.width - 16, r.height}, pLabel->GetText(), size,
                        pLabel->GetTextStyle() == Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD,
                        bench::DirectPainter::Argb(pLabel->GetTextColor()), true, false);
            } else if (const auto* pButton = dynamic_cast<const Osp::Ui::Controls::Button*>(pControl)) {
                // The service gives its buttons pictures (PaintedAd checks
                // they are there): the platform's own face is not drawn here.
                AddPicture(box, pButton->GetNormalBackgroundBitmap());
                AddText(Box{r.x + 4, r.y, r.width - 8, r.height}, pButton->GetText(), 24, true, 0xFF1A1A1Au, true,
                        true);
            }
        }
        if (part == WHOLE_SCREEN) {
            const int bar = formBounds.y + formBounds.height - 80;
            AddFill(Box{formBounds.x, bar, formBounds.width, 80}, 0xFF2B2B2Bu);
            AddFill(Box{formBounds.x, bar, formBounds.width, 2}, 0xFF606060u);
        }
    }

    void Paint(bench::DirectPainter& painter) const
    {
        for (const Layer& layer : m_layers) {
            switch (layer.kind) {
            case Layer::FILL:
                painter.Fill(layer.box, layer.argb);
                break;
            case Layer::PICTURE:
                painter.Picture(layer.picture.get(), layer.box.x, layer.box.y);
                break;
            case Layer::TEXT:
                painter.Text(layer.text);
                break;
            }
        }
    }

    // The text of the banner's content label, the one text of a text ad.
    const bench::TextRun* BannerText() const
    {
        return m_layers.size() > m_bannerText ? &m_layers[m_bannerText].text : nullptr;
    }

private:
    struct Layer {
        enum Kind { FILL, PICTURE, TEXT };
        Layer(Kind k, const bench::Box& b) : kind(k), box(b) {}
        Kind kind;
        bench::Box box;
        std::uint32_t argb = 0;
        std::shared_ptr<cairo_surface_t> picture;
        bench::TextRun text;
    };

    static bool IsBannerControl(const Osp::Ui::Control& control)
    {
        for (const wchar_t* name : BANNER_CONTROLS) {
            if (control.GetName() == name) {
                return true;
            }
        }
        return false;
    }

    void AddFill(const bench::Box& box, std::uint32_t argb)
    {
        Layer layer(Layer::FILL, box);
        layer.argb = argb;
        m_layers.push_back(layer);
    }
    void AddPicture(const bench::Box& box, const Bitmap* pBitmap)
    {
        if (pBitmap == nullptr || box.width < 1 || box.height < 1) {
            return;
        }
        Layer layer(Layer::PICTURE, box);
        layer.picture.reset(bench::DirectPainter::PictureOf(*pBitmap, box.width, box.height).release(),
                            cairo_surface_destroy);
        m_layers.push_back(layer);
    }
    void AddText(const bench::Box& box, const Osp::Base::String& text, int sizePx, bool bold, std::uint32_t argb,
                 bool wrap, bool centred)
    {
        if (text.IsEmpty()) {
            return;
        }
        Layer layer(Layer::TEXT, box);
        for (char16_t c : text.ToU16String()) {
            layer.text.utf8.push_back(static_cast<char>(c));  // the bench's texts are ASCII
        }
        layer.text.box = box;
        layer.text.sizePx = sizePx;
        layer.text.bold = bold;
        layer.text.argb = argb;
        layer.text.wrap = wrap;
        layer.text.centred = centred;
        m_bannerText = m_layers.size();
        m_layers.push_back(layer);
    }

    std::vector<Layer> m_layers;
    std::size_t m_bannerText = static_cast<std::size_t>(-1);  // the last text added
};

// The anchor of the text banner: the ad's text, laid out and painted by
// pango in the content label's box, at its size and weight.
void BM_Paint_Banner_Pango(benchmark::State& state)
{
    PaintedAd ad(TEXT);
    bench::DirectPainter painter(480, 800);
    if (!ad.IsReady() || !painter.IsReady()) {
        state.SkipWithError("the banner could not be set up");
        return;
    }
    const ScreenLayers layers(ad.Host(), ScreenLayers::BANNER);
    const bench::TextRun* pText = layers.BannerText();
    if (pText == nullptr || pText->utf8 != "Reading Terminal Deli") {
        state.SkipWithError("the banner shows no text");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.Text(*pText));
    }
    state.SetLabel("text");
}

// cairo compositing the layers of a part of the screen showing an ad onto
// a kept screen surface; with copyOut, the frame's pixels copied out after.
void PaintLayersDirectly(benchmark::State& state, ScreenLayers::Part part, bool copyOut)
{
    const AdKind kind = static_cast<AdKind>(state.range(0));
    PaintedAd ad(kind);
    bench::DirectPainter painter(480, 800);
    if (!ad.IsReady() || !painter.IsReady()) {
        state.SkipWithError("the banner could not be set up");
        return;
    }
    bench::BenchHost::Drain();
    const ScreenLayers layers(ad.Host(), part);
    for (auto _ : state) {
        layers.Paint(painter);
        if (copyOut) {
            std::unique_ptr<std::uint32_t[]> frame = painter.CopyOut();
            benchmark::DoNotOptimize(frame.get());
        }
    }
    state.SetLabel(LABELS[kind]);
}

// The banner's other anchor: its layers (the three controls' fills,
// pictures and text).
void BM_Paint_Banner_Cairo(benchmark::State& state)
{
    PaintLayersDirectly(state, ScreenLayers::BANNER, false);
}

// The anchor of the frame: the whole screen's layers, and the frame's
// pixels copied out as the render hands them over.
void BM_Paint_Frame_Cairo(benchmark::State& state)
{
    PaintLayersDirectly(state, ScreenLayers::WHOLE_SCREEN, true);
}

}  // namespace

BENCHMARK(BM_Paint_Banner)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Banner_Pango)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Banner_Cairo)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Frame)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint_Frame_Cairo)->DenseRange(0, 2)->ArgName("ad")->Unit(benchmark::kMicrosecond);
