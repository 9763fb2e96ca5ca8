// Handling the ad server's answer: the library's whole path from the
// received text to the current-ad record with decoded bitmaps, beside the
// components it is built from, each alone on the same input: rapidxml's
// parse of the same text, OpenSSL's Base64 of the same pictures, libspng's
// and libpng's decode of the same PNGs, and memmem for the same markers.
//
// Argument: the answer (0 a text ad of about 2 KB, 1 a rich ad of about
// 60 KB with four pictures, 2 a rich ad of about 200 KB).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include "BenchHost.h"
#include "BenchInputs.h"
#include "Connection.h"
#include "QEXRequestHandler.h"
#include "QEXResponse.h"
#include "ReferenceDecoders.h"
#include "Transaction.h"
#include "vuna/graphics/Bitmap.h"

namespace {

enum AnswerKind { TEXT_2K = 0, RICH_60K = 1, RICH_200K = 2 };

const char* const LABELS[] = {"text 2 KB", "rich 60 KB", "rich 200 KB"};

const bench::RichAnswer* Rich(int kind)
{
    if (kind == RICH_60K) {
        return &bench::RichAnswerOf(60 << 10, false);
    }
    if (kind == RICH_200K) {
        return &bench::RichAnswerOf(200 << 10, true);
    }
    return nullptr;
}

const std::string& AnswerText(int kind)
{
    static const std::string text = bench::TextAnswer(2 << 10);
    const bench::RichAnswer* rich = Rich(kind);
    return rich != nullptr ? rich->xml : text;
}

void Finish(benchmark::State& state, int kind)
{
    const std::string& answer = AnswerText(kind);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(answer.size()));
    state.SetLabel(std::string(LABELS[kind]) + ", " + std::to_string(answer.size()) + " bytes");
}

// Whether the record holds what the answer carries.
bool RecordMatches(const Tavro::QEXEndUserCheckinResponse& ad, int kind)
{
    const bench::RichAnswer* rich = Rich(kind);
    if (rich == nullptr) {
        return ad.m_responseType == ::text && ad.m_advertiserName.size() > 1000;
    }
    const Osp::Graphics::Bitmap* const pictures[] = {ad.m_pBannerBmp, ad.m_pLandingPageBmp, ad.m_pCouponBmp,
                                                     ad.m_pIconBmp};
    for (int i = 0; i < 4; ++i) {
        if (pictures[i] == nullptr || pictures[i]->GetWidth() != rich->widths[i] ||
            pictures[i]->GetHeight() != rich->heights[i]) {
            return false;
        }
    }
    return ad.m_responseType == ::halvex && ad.m_AdWapURL.size() > 10 &&
           ad.m_clickActionResponseTypes == "PHONECALL , WEBURL , WAPURL , MAP , ";
}

// The library: the request handler handed the whole answer by the
// transaction that received it, as at the end of a check-in.
void BM_Answer_Library(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string& answer = AnswerText(kind);
    bench::BenchHost host;
    if (!host.IsReady()) {
        state.SkipWithError("the service did not start");
        return;
    }
    Tavro::QEXRequestHandler handler;
    Tavro::http::Connection connection;
    connection.Init("http://127.0.0.1/");
    const Tavro::util::RefPtr<Tavro::http::Transaction> transaction = connection.Open("http://127.0.0.1/ad");
    std::string& body = transaction->GetResponseBody();
    body.reserve(answer.size());
    Tavro::QEXEndUserCheckinResponse& ad = *host.Service().m_pEUCheckinRes;
    for (auto _ : state) {
        // The handler may parse the body in place: each round gets it back
        // as the transport left it.
        state.PauseTiming();
        body.assign(answer);
        ad.m_responseType = ::error;
        state.ResumeTiming();
        handler.TransactionDataReceived(transaction.get(), body);
    }
    if (!RecordMatches(ad, kind)) {
        state.SkipWithError("the record does not hold the answer's ad");
        return;
    }
    Finish(state, kind);
}

void BM_Answer_RapidXmlParse(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string& answer = AnswerText(kind);
    std::vector<char> text(answer.size() + 1);
    for (auto _ : state) {
        // rapidxml parses in place: each round gets a fresh copy.
        state.PauseTiming();
        std::memcpy(text.data(), answer.c_str(), answer.size() + 1);
        state.ResumeTiming();
        rapidxml::xml_document<> document;
        document.parse<0>(text.data());
        benchmark::DoNotOptimize(document.first_node());
    }
    Finish(state, kind);
}

void BM_Answer_OpenSslBase64(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bench::RichAnswer& rich = *Rich(kind);
    std::vector<unsigned char> out(AnswerText(kind).size());
    for (auto _ : state) {
        for (const std::string& text : rich.base64) {
            benchmark::DoNotOptimize(bench::DecodeWithOpenSsl(text, out.data()));
        }
    }
    Finish(state, kind);
}

void BM_Answer_SpngDecode(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bench::RichAnswer& rich = *Rich(kind);
    for (auto _ : state) {
        for (const std::string& png : rich.pngs) {
            bench::Pixels pixels;
            if (!bench::DecodeWithSpng(png, pixels)) {
                state.SkipWithError("libspng refused a picture");
                return;
            }
            benchmark::DoNotOptimize(pixels.bytes.get());
        }
    }
    Finish(state, kind);
}

void BM_Answer_LibpngDecode(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const bench::RichAnswer& rich = *Rich(kind);
    for (auto _ : state) {
        for (const std::string& png : rich.pngs) {
            bench::Pixels pixels;
            if (!bench::DecodeWithLibpng(png, pixels)) {
                state.SkipWithError("libpng refused a picture");
                return;
            }
            benchmark::DoNotOptimize(pixels.bytes.get());
        }
    }
    Finish(state, kind);
}

// The text between the first open marker and the first close marker after it.
std::size_t SpanLength(const std::string& text, const std::string& open, const std::string& close)
{
    const void* start = memmem(text.data(), text.size(), open.data(), open.size());
    if (start == nullptr) {
        return 0;
    }
    const char* from = static_cast<const char*>(start) + open.size();
    const std::size_t rest = text.size() - static_cast<std::size_t>(from - text.data());
    const void* end = memmem(from, rest, close.data(), close.size());
    return end == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(end) - from);
}

// The searches the handler makes on each kind of answer.
std::vector<std::pair<std::string, std::string>> Markers(int kind)
{
    std::vector<std::pair<std::string, std::string>> markers = {{"<ad type=\"", "\">"}};
    if (kind == TEXT_2K) {
        markers.push_back({"<text>", "</text>"});
        markers.push_back({"<clickurl>", "</clickurl>"});
        return markers;
    }
    markers.push_back({"<ilapresponse>", "</ilapresponse>"});
    markers.push_back({"<expirydate><![CDATA[", "]]></expirydate>"});
    for (const char* field : {"advertisername", "introtext", "mainmessagetext", "expirydate", "campaignid",
                              "storefrontid", "couponcode", "name", "addr1", "addr2", "addrcity", "addrstate",
                              "addrzip", "countrycode", "phone", "latitude", "longitude"}) {
        markers.push_back({std::string("<") + field + "><![CDATA[", std::string("]]></") + field + ">"});
    }
    for (const char* action : {"WAPURL", "WEBURL", "PHONECALL"}) {
        markers.push_back({std::string("<action><![CDATA[") + action + "]]></action>", "]]></data>"});
    }
    return markers;
}

void BM_Answer_Memmem(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string& answer = AnswerText(kind);
    const auto markers = Markers(kind);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& marker : markers) {
            found += SpanLength(answer, marker.first, marker.second);
        }
        benchmark::DoNotOptimize(found);
    }
    Finish(state, kind);
}

}  // namespace

BENCHMARK(BM_Answer_Library)->DenseRange(0, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer_RapidXmlParse)->DenseRange(0, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer_Memmem)->DenseRange(0, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer_OpenSslBase64)->DenseRange(1, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer_SpngDecode)->DenseRange(1, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Answer_LibpngDecode)->DenseRange(1, 2)->ArgName("answer")->Unit(benchmark::kMicrosecond);
