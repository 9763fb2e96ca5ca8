// Reading one Halvex answer the way the response handler does: about twenty
// plain text searches over the whole answer, then one parse into a tree for
// the pictures and the offered actions.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include "BenchInputs.h"
#include "QEXUtil.h"
#include "XMLUtil.h"

namespace {

using Tavro::QEXUtil;

// The answer is 50 << 10 = 51,200 bytes, the size the bytes-per-second rate of both benchmarks is
// reckoned on.
const std::size_t ANSWER_BYTES = 50 << 10;

// These 17 fields, the 3 actions, the ad type and the emptiness check make the 22 whole-answer
// searches each iteration of the field search runs.
const char* const FIELDS[] = {
    "advertisername", "introtext",   "mainmessagetext", "expirydate", "campaignid", "storefrontid",
    "couponcode",     "name",        "addr1",           "addr2",      "addrcity",   "addrstate",
    "addrzip",        "countrycode", "phone",           "latitude",   "longitude"};
const char* const ACTIONS[] = {"WAPURL", "WEBURL", "PHONECALL"};

// The handler's ad type: the text between the first "<ad type=\"" and "\">".
std::string AdType(const std::string& answer)
{
    // A missing opening sets close to npos as well, so the result is empty; for an answer starting
    // `<ad type="halvex">` open is 0, close is 16, and substr(10, 6) gives "halvex".
    static const std::string OPEN = "<ad type=\"";
    const std::string::size_type open = answer.find(OPEN);
    const std::string::size_type close = open == std::string::npos ? open : answer.find("\">", open);
    return close == std::string::npos ? std::string() : answer.substr(open + OPEN.size(), close - open - OPEN.size());
}

void SetAnswerBytes(benchmark::State& state, const std::string& answer)
{
    // Bytes processed are iterations times answer size, so a 51,200-byte answer read 1,000 times
    // counts 51,200,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(answer.size()));
}

void BM_HalvexFieldSearch(benchmark::State& state)
{
    const std::string answer = bench::HalvexAnswer(ANSWER_BYTES);
    // Checked once before timing, so that searches finding nothing are never timed as cheap ones.
    if (AdType(answer) != "halvex" || QEXUtil::GetHalvexAdNodeDataFromXML(answer, "longitude") != "-122.414140" ||
        QEXUtil::GetHalvexAdActionTypeFromXML(answer, "WEBURL").empty()) {
        state.SkipWithError("the answer does not carry the fields the handler reads");
        return;
    }
    for (auto _ : state) {
        // The lengths found are summed and handed to DoNotOptimize, so no search's result can be
        // dropped.
        std::size_t found = AdType(answer).size();
        found += QEXUtil::IsHalvexAdNodeDataEmpty(answer) ? 0 : 1;
        for (const char* field : FIELDS) {
            found += QEXUtil::GetHalvexAdNodeDataFromXML(answer, field).size();
        }
        for (const char* action : ACTIONS) {
            found += QEXUtil::GetHalvexAdActionTypeFromXML(answer, action).size();
        }
        benchmark::DoNotOptimize(found);
    }
    SetAnswerBytes(state, answer);
}

void BM_HalvexTreeWalk(benchmark::State& state)
{
    const std::string answer = bench::HalvexAnswer(ANSWER_BYTES);
    for (auto _ : state) {
        // The parser writes into its text, so every answer is parsed from a copy.
        std::vector<char> text(answer.begin(), answer.end());
        // rapidxml parses zero-terminated text, and the vector copied from the string has no
        // terminator of its own.
        text.push_back('\0');
        rapidxml::xml_document<> document;
        document.parse<0>(text.data());
        const rapidxml::xml_node<>* message =
            Tavro::util::xml::AdNodeAtPath(&document, "ad", "xhtml", "ilapresponse", "message");
        std::size_t found = 0;
        // Image types 1 to 4 are each looked up under the same message node.
        for (int imageType = 1; imageType <= 4; ++imageType) {
            found += std::char_traits<char>::length(QEXUtil::GetHalvexImageDataFromXML(message, imageType));
        }
        found += QEXUtil::GetHalvexCalltoActionDataFromXML(message, 5).size();
        // At least half the answer, 25,600 bytes, must come back as picture and action text,
        // checked at every iteration.
        if (found < answer.size() / 2) {
            state.SkipWithError("the walk missed the pictures");
            return;
        }
        benchmark::DoNotOptimize(found);
    }
    SetAnswerBytes(state, answer);
}

}  // namespace

BENCHMARK(BM_HalvexFieldSearch);
BENCHMARK(BM_HalvexTreeWalk);
