// Decoding the Base64 picture data of rich ads: a banner is a few KiB, a
// landing page picture tens of KiB, a careless campaign a megabyte.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "QEXBase64.h"

namespace {

const std::size_t LINE_LENGTH = 76;

// Arguments: about how many characters of Base64, and whether it is wrapped.
void BM_Base64Decode(benchmark::State& state)
{
    const bool wrapped = state.range(1) != 0;
    // Four characters carry three bytes; a wrapped line adds CR LF per 76.
    std::size_t pictureBytes = static_cast<std::size_t>(state.range(0)) / 4 * 3;
    if (wrapped) {
        pictureBytes = pictureBytes * LINE_LENGTH / (LINE_LENGTH + 2);
    }
    const std::string picture = bench::RandomBytes(pictureBytes);
    const std::string encoded = bench::Base64Encode(picture, wrapped ? LINE_LENGTH : 0);
    if (Tavro::QEXBase64::base64_decode(encoded) != picture) {
        state.SkipWithError("the decoder does not give the picture back");
        return;
    }
    for (auto _ : state) {
        std::string decoded = Tavro::QEXBase64::base64_decode(encoded);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(encoded.size()));
    state.SetLabel(wrapped ? "76-character lines" : "one line");
}

}  // namespace

BENCHMARK(BM_Base64Decode)->ArgsProduct({{8 << 10, 64 << 10, 1 << 20}, {0, 1}})->ArgNames({"text", "wrapped"});
