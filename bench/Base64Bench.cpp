// Decoding the Base64 picture data of rich ads (a banner is a few KiB, a
// landing page picture tens of KiB, a careless campaign a megabyte): our
// decoder, its scalar kernel alone, OpenSSL on the same text, and memcpy of
// the same bytes (the floor).
//
// Arguments: about how many characters of Base64, and whether it is wrapped
// in 76-character lines (which OpenSSL's one-block decoder does not take;
// its streaming decoder does).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "BenchInputs.h"
#include "QEXBase64.h"
#include "ReferenceDecoders.h"

namespace {

using Tavro::QEXBase64;

const std::size_t LINE_LENGTH = 76;

struct Input {
    std::string picture;
    std::string encoded;
};

Input MakeInput(benchmark::State& state)
{
    const bool wrapped = state.range(1) != 0;
    // Four characters carry three bytes; a wrapped line adds CR LF per 76.
    std::size_t pictureBytes = static_cast<std::size_t>(state.range(0)) / 4 * 3;
    if (wrapped) {
        pictureBytes = pictureBytes * LINE_LENGTH / (LINE_LENGTH + 2);
    }
    Input input;
    input.picture = bench::RandomBytes(pictureBytes);
    input.encoded = bench::Base64Encode(input.picture, wrapped ? LINE_LENGTH : 0);
    return input;
}

void Finish(benchmark::State& state, const Input& input)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.encoded.size()));
    state.SetLabel(state.range(1) != 0 ? "76-character lines" : "one line");
}

void DecodeWith(benchmark::State& state, QEXBase64::Kernel kernel)
{
    const Input input = MakeInput(state);
    if (QEXBase64::DecodeWith(kernel, input.encoded.data(), input.encoded.size()) != input.picture) {
        state.SkipWithError("the decoder does not give the picture back");
        return;
    }
    for (auto _ : state) {
        std::string decoded = QEXBase64::DecodeWith(kernel, input.encoded.data(), input.encoded.size());
        benchmark::DoNotOptimize(decoded.data());
    }
    Finish(state, input);
}

// What the library runs: the fastest kernel the processor has.
void BM_Base64_Ours(benchmark::State& state)
{
    DecodeWith(state, QEXBase64::Kernel::Automatic);
}

void BM_Base64_OursScalar(benchmark::State& state)
{
    DecodeWith(state, QEXBase64::Kernel::Scalar);
}

// OpenSSL into a buffer made once (its best case): EVP_DecodeBlock for one
// line, the EVP_Decode stream for wrapped text.
void BM_Base64_OpenSsl(benchmark::State& state)
{
    const Input input = MakeInput(state);
    const bool wrapped = state.range(1) != 0;
    std::vector<unsigned char> out(input.encoded.size() / 4 * 3 + 3);
    EVP_ENCODE_CTX* context = EVP_ENCODE_CTX_new();
    const auto decode = [&]() -> int {
        if (!wrapped) {
            return bench::DecodeWithOpenSsl(input.encoded, out.data());
        }
        int length = 0;
        int last = 0;
        EVP_DecodeInit(context);
        if (EVP_DecodeUpdate(context, out.data(), &length, reinterpret_cast<const unsigned char*>(input.encoded.data()),
                             static_cast<int>(input.encoded.size())) < 0 ||
            EVP_DecodeFinal(context, out.data() + length, &last) < 0) {
            return -1;
        }
        return length + last;
    };
    if (decode() != static_cast<int>(input.picture.size()) ||
        std::memcmp(out.data(), input.picture.data(), input.picture.size()) != 0) {
        state.SkipWithError("OpenSSL does not give the picture back");
        EVP_ENCODE_CTX_free(context);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode());
    }
    EVP_ENCODE_CTX_free(context);
    Finish(state, input);
}

// The floor: copying the decoded bytes into a buffer made once.
void BM_Base64_Memcpy(benchmark::State& state)
{
    const Input input = MakeInput(state);
    std::vector<char> out(input.picture.size());
    for (auto _ : state) {
        std::memcpy(out.data(), input.picture.data(), input.picture.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state, input);
}

}  // namespace

#define BASE64_SIZES ArgsProduct({{8 << 10, 64 << 10, 1 << 20}, {0, 1}})->ArgNames({"text", "wrapped"})
BENCHMARK(BM_Base64_Ours)->BASE64_SIZES;
BENCHMARK(BM_Base64_OursScalar)->BASE64_SIZES;
BENCHMARK(BM_Base64_OpenSsl)->BASE64_SIZES;
BENCHMARK(BM_Base64_Memcpy)->BASE64_SIZES;
