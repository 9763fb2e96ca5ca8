// Decoding the PNG pictures of rich ads: a 300x50 banner and a 216x216
// landing page picture.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "QEXUtil.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/media/Image.h"

namespace {

using Osp::Graphics::Bitmap;
using Osp::Graphics::BitmapPixelFormat;

void SetPixelRate(benchmark::State& state, int width, int height)
{
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

// The library's own path: the bytes are copied into a platform buffer and
// decoded as PNG into ARGB8888. Arguments: width, height.
void BM_ImageDataToBuffer(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::string png = bench::PngPicture(width, height);
    if (png.empty()) {
        state.SkipWithError("cairo made no PNG");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Bitmap> bitmap(Tavro::QEXUtil::ImageDataToBuffer(png.data(), static_cast<int>(png.size())));
        if (bitmap == nullptr || bitmap->GetWidth() != width) {
            state.SkipWithError("the PNG did not decode");
            return;
        }
        benchmark::DoNotOptimize(bitmap.get());
    }
    SetPixelRate(state, width, height);
}

// The platform decoder alone, recognising the format itself, into either
// pixel format. Arguments: width, height, BitmapPixelFormat.
void BM_PlatformPngDecode(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const BitmapPixelFormat format = static_cast<BitmapPixelFormat>(state.range(2));
    const std::string png = bench::PngPicture(width, height);
    Osp::Base::ByteBuffer buffer;
    Osp::Media::Image decoder;
    if (png.empty() || IsFailed(buffer.Construct(static_cast<int>(png.size()))) ||
        IsFailed(buffer.SetArray(reinterpret_cast<const byte*>(png.data()), 0, static_cast<int>(png.size()))) ||
        IsFailed(decoder.Construct())) {
        state.SkipWithError("no PNG to decode");
        return;
    }
    buffer.Flip();
    for (auto _ : state) {
        std::unique_ptr<Bitmap> bitmap(decoder.DecodeN(buffer, Osp::Media::IMG_FORMAT_NONE, format));
        if (bitmap == nullptr) {
            state.SkipWithError("the PNG did not decode");
            return;
        }
        benchmark::DoNotOptimize(bitmap.get());
    }
    SetPixelRate(state, width, height);
    state.SetLabel(format == Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565 ? "RGB565" : "ARGB8888");
}

}  // namespace

BENCHMARK(BM_ImageDataToBuffer)->Args({300, 50})->Args({216, 216})->ArgNames({"width", "height"});
BENCHMARK(BM_PlatformPngDecode)
    ->Args({300, 50, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888})
    ->Args({216, 216, Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888})
    ->Args({300, 50, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565})
    ->Args({216, 216, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565})
    ->ArgNames({"width", "height", "format"});
