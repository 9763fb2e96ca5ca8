// Starting the service. Constructor's own cost (its pictures read and
// decoded, the banner built on the host's form, the map services made, the
// configuration request sent), beside libpng decoding the same picture
// files; and the time from Constructor to the first frame that shows an ad,
// against a local ad server (the configuration answer, then the check-in's
// answer), beside libcurl making the same two requests on a new connection
// and the answer decoded alone (rapidxml, and for a rich ad OpenSSL's
// Base64 and libpng for its pictures). Wall-clock time: the round trips are
// part of it.
//
// Argument of the first banner: the ad (0 a short text ad, 1 a rich ad of
// about 60 KB with four pictures).
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <rapidxml/rapidxml.hpp>

#include "BenchHost.h"
#include "BenchInputs.h"
#include "LocalHttpServer.h"
#include "QEXResponse.h"
#include "ReferenceDecoders.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/Screen.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/ui/controls/Label.h"

namespace {

using Clock = std::chrono::steady_clock;

enum AdKind { TEXT = 0, RICH = 1 };
const char* const LABELS[] = {"text", "rich 60 KB"};

const char CONFIG_MARKER[] = "a=sdkconfigxml";
const char CHECKIN_MARKER[] = "a=endusercheckin";

const std::string& ConfigAnswer()
{
    static const std::string answer = "<?xml version=\"1.0\"?><HalVexQexConfig><TimeIntervalToShowAd>60"
                                      "</TimeIntervalToShowAd></HalVexQexConfig>";
    return answer;
}

const std::string& AdAnswer(AdKind kind)
{
    static const std::string text = bench::TextAnswer(300);
    return kind == TEXT ? text : bench::RichAnswerOf(60 << 10, false).xml;
}

// An ad server answering the configuration request and every check-in with
// the ad of its kind (reports get "ok").
bench::LocalHttpServer& ServerOf(AdKind kind)
{
    static bench::LocalHttpServer servers[2];
    static bool serving[2] = {false, false};
    if (!serving[kind]) {
        servers[kind].Serve(CONFIG_MARKER, ConfigAnswer());
        servers[kind].Serve(CHECKIN_MARKER, AdAnswer(kind));
        serving[kind] = true;
    }
    return servers[kind];
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The banner's content label shows the ad of the current record.
bool BannerShowsAd(bench::BenchHost& host, AdKind kind)
{
    const auto* pContent =
        dynamic_cast<const Osp::Ui::Controls::Label*>(host.Form().GetControl(L"BannerImageControl", true));
    const Tavro::QEXEndUserCheckinResponse* pAd = host.Service().GetEUCheckinResponse();
    if (pContent == nullptr || pAd == nullptr) {
        return false;
    }
    if (kind == TEXT) {
        return pAd->m_responseType == ::text && !pContent->GetText().IsEmpty();
    }
    return pAd->m_responseType == ::halvex && pAd->m_pBannerBmp != nullptr &&
           pContent->GetBackgroundBitmap() != nullptr &&
           pContent->GetBackgroundBitmap()->SharesPixelsWith(*pAd->m_pBannerBmp);
}

void BM_Service_Constructor(benchmark::State& state)
{
    for (auto _ : state) {
        bench::BenchHost host(false);
        const Clock::time_point start = Clock::now();
        const result r = host.ConstructService(bench::BenchHost::ClosedAddress());
        state.SetIterationTime(Seconds(start));
        if (IsFailed(r)) {
            state.SkipWithError("Constructor failed");
            return;
        }
    }
}

// The anchor of Constructor: libpng decoding the picture files it reads.
void BM_Service_Constructor_Libpng(benchmark::State& state)
{
#if defined(BENCH_APP_RES_DIR)
    static const char* const FILES[] = {"ItsMe.png",
                                        "redpin_on.png",
                                        "BrowserButton-Normal-131x59.png",
                                        "BrowserButton-Pressed-131x59.png",
                                        "LandingPageButton-Normal-131x59.png",
                                        "LandingPageButton-Pressed-131x59.png",
                                        "Loading-failure-480x80.png",
                                        "Loading-failure-800x80.png"};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const char* name : FILES) {
            std::ifstream file(std::string(BENCH_APP_RES_DIR) + "/" + name, std::ios::binary);
            const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            bench::Pixels pixels;
            if (!bench::DecodeWithLibpng(png, pixels)) {
                state.SkipWithError("a picture of the service did not decode");
                return;
            }
            benchmark::DoNotOptimize(pixels.bytes.get());
        }
        state.SetIterationTime(Seconds(start));
    }
#else
    state.SkipWithError("no resource folder");
#endif
}

void BM_Service_FirstBanner(benchmark::State& state)
{
    const AdKind kind = static_cast<AdKind>(state.range(0));
    bench::LocalHttpServer& server = ServerOf(kind);
    const std::string address = server.Url("");
    for (auto _ : state) {
        bench::BenchHost host(false);
        const Clock::time_point start = Clock::now();
        if (IsFailed(host.ConstructService(address))) {
            state.SkipWithError("Constructor failed");
            return;
        }
        while (!BannerShowsAd(host, kind)) {
            if (Seconds(start) > 10.0) {
                state.SkipWithError("no ad showed within 10 s");
                return;
            }
            Osp::Base::Runtime::EventLoop::RunOne(100);
        }
        std::unique_ptr<Osp::Graphics::Bitmap> frame(VunaDevice::Screen::RenderN(host.Frame()));
        state.SetIterationTime(Seconds(start));
        if (frame == nullptr) {
            state.SkipWithError("the frame did not render");
            return;
        }
        bench::BenchHost::Drain();
    }
    state.SetLabel(LABELS[kind]);
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

bool CurlGet(CURL* curl, const std::string& url, std::string& body)
{
    body.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    return curl_easy_perform(curl) == CURLE_OK;
}

// The answer decoded alone: the XML parsed in place, and a rich ad's
// pictures out of Base64 and PNG.
bool DecodeAnswer(std::string& answer, AdKind kind)
{
    rapidxml::xml_document<> document;
    document.parse<0>(&answer[0]);
    if (document.first_node() == nullptr) {
        return false;
    }
    if (kind == TEXT) {
        return true;
    }
    const bench::RichAnswer& rich = bench::RichAnswerOf(60 << 10, false);
    for (const std::string& text : rich.base64) {
        std::string png(text.size() / 4 * 3, '\0');
        const int bytes = bench::DecodeWithOpenSsl(text, reinterpret_cast<unsigned char*>(&png[0]));
        if (bytes < 0) {
            return false;
        }
        png.resize(static_cast<std::size_t>(bytes));
        bench::Pixels pixels;
        if (!bench::DecodeWithLibpng(png, pixels)) {
            return false;
        }
    }
    return true;
}

// The anchor of the first banner: the two requests through libcurl on a new
// handle (so a new connection, as the service's first request makes), and
// the answer decoded.
void BM_Service_FirstBanner_Curl(benchmark::State& state)
{
    const AdKind kind = static_cast<AdKind>(state.range(0));
    bench::LocalHttpServer& server = ServerOf(kind);
    const std::string configUrl = server.Url(std::string("/rest/ad/xml?") + CONFIG_MARKER);
    const std::string checkinUrl = server.Url(std::string("/rest/ad/xml?") + CHECKIN_MARKER);
    std::string body;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const bool fetched = CurlGet(curl, configUrl, body) && body == ConfigAnswer() &&
                             CurlGet(curl, checkinUrl, body) && body == AdAnswer(kind);
        const bool decoded = fetched && DecodeAnswer(body, kind);
        curl_easy_cleanup(curl);
        state.SetIterationTime(Seconds(start));
        if (!decoded) {
            state.SkipWithError("libcurl did not fetch or decode the answers");
            return;
        }
    }
    state.SetLabel(LABELS[kind]);
}

}  // namespace

BENCHMARK(BM_Service_Constructor)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Service_Constructor_Libpng)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Service_FirstBanner)->DenseRange(0, 1)->ArgName("ad")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Service_FirstBanner_Curl)
    ->DenseRange(0, 1)
    ->ArgName("ad")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
