// Decoding the PNG pictures of rich ads into the bitmap's own pixel format
// (0xAARRGGBB words): the platform's decoder (libspng inside) beside libpng
// writing that layout itself, and libspng alone into its own RGBA bytes.
//
// Argument: the picture, from the rich answers' pictures (see PICTURES).
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "ReferenceDecoders.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/graphics/Bitmap.h"
#include "vuna/media/Image.h"

namespace {

using Osp::Graphics::Bitmap;

// Picks one picture out of one rich answer: answerBytes and large select the answer through
// RichAnswerOf, and index selects the matching entry of its pngs, widths and heights.
struct Picture {
    const char* label;
    std::size_t answerBytes;
    bool large;
    int index;  // banner, landing page, coupon, icon
};

// Indexed by the benchmark argument, which DenseRange(0, 2) runs from 0 to 2, so this table must
// keep at least three entries or state.range(0) reads past its end. The first two pictures come
// from the same 60 KB answer and the third from the 200 KB large one.
const Picture PICTURES[] = {
    {"banner 300x50", 60 << 10, false, 0},
    {"landing 216x216", 60 << 10, false, 1},
    {"landing 480x480", 200 << 10, true, 1},
};

// Returns a reference into the answer, so the benchmarks below make no copy of the PNG bytes.
const std::string& Png(const Picture& picture)
{
    return bench::RichAnswerOf(picture.answerBytes, picture.large).pngs[static_cast<std::size_t>(picture.index)];
}

// Run after the timing loop. The pixel count is iteration-invariant, so the library multiplies it
// by the iteration count and divides by time, giving pixels per second. For example, the 300x50
// banner counts 15,000 pixels per decode.
void Finish(benchmark::State& state, const Picture& picture)
{
    const bench::RichAnswer& answer = bench::RichAnswerOf(picture.answerBytes, picture.large);
    const double pixels = static_cast<double>(answer.widths[static_cast<std::size_t>(picture.index)]) *
                          answer.heights[static_cast<std::size_t>(picture.index)];
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(picture.label) + ", " + std::to_string(Png(picture).size()) + " bytes");
}

// The platform's decoder, as the library calls it: from a byte buffer, the
// format declared, into ARGB8888.
void BM_Png_Platform(benchmark::State& state)
{
    const Picture& picture = PICTURES[state.range(0)];
    const std::string& png = Png(picture);
    Osp::Base::ByteBuffer buffer;
    Osp::Media::Image decoder;
    if (IsFailed(buffer.Construct(static_cast<int>(png.size()))) ||
        IsFailed(buffer.SetArray(reinterpret_cast<const byte*>(png.data()), 0, static_cast<int>(png.size()))) ||
        IsFailed(decoder.Construct())) {
        state.SkipWithError("no PNG to decode");
        return;
    }
    // Flip moves the buffer's position back to the start, so the decoder reads the bytes SetArray
    // has just written; the buffer is built once, outside the loop, so only decoding is timed.
    buffer.Flip();
    for (auto _ : state) {
        // The bitmap is freed at the end of each iteration, so its allocation and release are
        // timed along with the decode.
        std::unique_ptr<Bitmap> bitmap(
            decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_PNG, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
        if (bitmap == nullptr) {
            state.SkipWithError("the PNG did not decode");
            return;
        }
        benchmark::DoNotOptimize(bitmap.get());
    }
    Finish(state, picture);
}

void BM_Png_Libpng(benchmark::State& state)
{
    const Picture& picture = PICTURES[state.range(0)];
    const std::string& png = Png(picture);
    for (auto _ : state) {
        // Built inside the loop so that each iteration allocates and frees its pixel buffer, as
        // the platform's bitmap does.
        bench::Pixels pixels;
        if (!bench::DecodeWithLibpng(png, pixels)) {
            state.SkipWithError("libpng refused the picture");
            return;
        }
        benchmark::DoNotOptimize(pixels.bytes.get());
    }
    Finish(state, picture);
}

void BM_Png_Spng(benchmark::State& state)
{
    const Picture& picture = PICTURES[state.range(0)];
    const std::string& png = Png(picture);
    for (auto _ : state) {
        bench::Pixels pixels;
        if (!bench::DecodeWithSpng(png, pixels)) {
            state.SkipWithError("libspng refused the picture");
            return;
        }
        benchmark::DoNotOptimize(pixels.bytes.get());
    }
    Finish(state, picture);
}

}  // namespace

BENCHMARK(BM_Png_Platform)->DenseRange(0, 2)->ArgName("picture")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Png_Libpng)->DenseRange(0, 2)->ArgName("picture")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Png_Spng)->DenseRange(0, 2)->ArgName("picture")->Unit(benchmark::kMicrosecond);
