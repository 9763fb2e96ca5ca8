// Texts cross between the library (UTF-8) and the platform (16-bit) for every
// field shown on a form: UTF-8 to String and back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "vuna/base/ByteBuffer.h"
#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"

namespace {

using Osp::Base::ByteBuffer;
using Osp::Base::String;
using Osp::Base::Utility::StringUtil;

struct Sample {
    const char* label;
    const char* text;
};

// A landing page's main message in a few scripts: one, two, three and four
// byte sequences (the last become surrogate pairs).
const Sample SAMPLES[] = {
    {"ASCII", "Show this coupon at the counter and get your second cup free. Valid on weekdays before noon. "},
    {"Latin", "Zeigen Sie diesen Gutschein an der Kasse: die zweite Tasse gratis, werktags vor zw\xC3\xB6lf Uhr. "
              "Caf\xC3\xA9 cr\xC3\xA8me \xC3\xA0 moiti\xC3\xA9 prix. "},
    {"CJK", "\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x92\xE3\x83\xBC\xE4\xBA\x8C\xE6\x9D\xAF\xE7\x9B\xAE\xE7\x84\xA1\xE6"
            "\x96\x99\xE3\x80\x82\xE5\xB9\xB3\xE6\x97\xA5\xE5\x8D\x88\xE5\x89\x8D\xE3\x81\xAE\xE3\x81\xBF\xE3\x80\x82"},
    {"emoji", "Second cup free \xE2\x98\x95 \xF0\x9F\x8E\x89 \xF0\x9F\x8D\xA9 weekdays \xF0\x9F\x95\x9B "},
};

// About a kilobyte of the sample's text.
std::string Message(const char* sample)
{
    std::string message;
    while (message.size() < 1024) {
        message += sample;
    }
    return message;
}

// Text to String and back to UTF-8; null when either step fails.
std::unique_ptr<ByteBuffer> RoundTrip(const std::string& utf8)
{
    String text;
    if (IsFailed(StringUtil::Utf8ToString(utf8, text))) {
        return nullptr;
    }
    return std::unique_ptr<ByteBuffer>(StringUtil::StringToUtf8N(text));
}

// Argument: index into SAMPLES.
void BM_Utf8RoundTrip(benchmark::State& state)
{
    const Sample& sample = SAMPLES[state.range(0)];
    const std::string utf8 = Message(sample.text);
    // The buffer ends in one zero byte after the text.
    const std::unique_ptr<ByteBuffer> check = RoundTrip(utf8);
    if (check == nullptr || static_cast<std::size_t>(check->GetLimit()) != utf8.size() + 1 ||
        std::memcmp(check->GetPointer(), utf8.data(), utf8.size()) != 0) {
        state.SkipWithError("the round trip changes the text");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<ByteBuffer> back = RoundTrip(utf8);
        benchmark::DoNotOptimize(back.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(utf8.size()));
    state.SetLabel(sample.label);
}

}  // namespace

BENCHMARK(BM_Utf8RoundTrip)->DenseRange(0, sizeof SAMPLES / sizeof SAMPLES[0] - 1)->ArgName("sample");
