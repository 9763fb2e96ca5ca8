/*
 * Holds a width-by-height image as one row-major vector of either 32-bit ARGB or 16-bit RGB565
 * values, kept in a Pixels block that several Bitmaps may share. A Construct overload has to
 * succeed before the other calls work. The copying and converting overloads either share the
 * source's block outright or pass a vector to the vector-taking overload. OwnPixels splits a
 * shared block before SetPixel writes to it. Reads go through ArgbAt, which widens RGB565 to
 * opaque ARGB. ScaleN resamples in ARGB with per-axis tap lists from MakeTaps, then stores the
 * result in the bitmap's own format.
 */
#include "vuna/graphics/Bitmap.h"
#include "base/LastResult.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace Osp { namespace Graphics {

// Namespace-scope definition of the class constant, needed when MAX_SIDE is odr-used, for instance
// bound to a const reference.
const int Bitmap::MAX_SIDE;

namespace {

bool IsKnownFormat(BitmapPixelFormat format)
{
    return format == BITMAP_PIXEL_FORMAT_RGB565 || format == BITMAP_PIXEL_FORMAT_ARGB8888;
}

bool IsAllowedSize(const Dimension& size)
{
    // Both sides must run from 1 to MAX_SIDE, so a valid size never gives an empty pixel buffer.
    return size.width >= 1 && size.height >= 1 && size.width <= Bitmap::MAX_SIDE && size.height <= Bitmap::MAX_SIDE;
}

std::uint16_t ToRgb565(std::uint32_t argb)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 becomes (31
    // << 11) | (32 << 5) | 8 = 0xFC08.
    const std::uint32_t r = (argb >> 16) & 0xFF;
    const std::uint32_t g = (argb >> 8) & 0xFF;
    const std::uint32_t b = argb & 0xFF;
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Replicating the top bits into the freed low bits maps 0 to 0 and the
// largest 5- or 6-bit value to 255, so white and black survive the round trip.
std::uint32_t FromRgb565(std::uint16_t pixel)
{
    const std::uint32_t r5 = (pixel >> 11) & 0x1F;
    const std::uint32_t g6 = (pixel >> 5) & 0x3F;
    const std::uint32_t b5 = pixel & 0x1F;
    // For example, r5 = 31 gives 248 | 7 = 255, and r5 = 16 gives 128 | 4 = 132.
    const std::uint32_t r = (r5 << 3) | (r5 >> 2);
    const std::uint32_t g = (g6 << 2) | (g6 >> 4);
    const std::uint32_t b = (b5 << 3) | (b5 >> 2);
    // RGB565 stores no alpha, so every widened pixel comes back opaque.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The source pixels that make up one destination pixel along one axis, and
// how much each weighs.
struct Tap {
    int index;
    // Weights are not normalised; ScaleN divides by their sum.
    double weight;
};

struct AxisTaps {
    std::vector<std::size_t> begin;  // destination i uses taps[begin[i] .. begin[i + 1])
    std::vector<Tap> taps;
};

// Builds the taps for every destination position on one axis. destination must be at least 1,
// which IsAllowedSize ensures for ScaleN. Shrinking 3 pixels to 2 gives scale 1.5: taps {0, 1.0},
// {1, 0.5} for the first pixel and {1, 0.5}, {2, 1.0} for the second.
AxisTaps MakeTaps(int source, int destination)
{
    AxisTaps axis;
    axis.begin.reserve(destination + 1);
    const double scale = static_cast<double>(source) / destination;
    for (int i = 0; i < destination; ++i) {
        axis.begin.push_back(axis.taps.size());
        if (destination < source) {
            // Shrinking: every source pixel under the destination pixel counts
            // by the length it covers, so thin lines fade instead of vanishing.
            const double low = i * scale;
            const double high = (i + 1) * scale;
            // min keeps floating-point error in high from pushing ceil past source on the last
            // pixel.
            const int last = std::min(source, static_cast<int>(std::ceil(high)));
            for (int j = static_cast<int>(std::floor(low)); j < last; ++j) {
                const double covered = std::min(high, j + 1.0) - std::max(low, static_cast<double>(j));
                // Taps with no overlap are left out, so they add nothing to the weight sum.
                if (covered > 0.0)
                    axis.taps.push_back({j, covered});
            }
        } else {
            // Enlarging (or same size): blend the two nearest pixel centres;
            // the edges repeat the outermost pixel.
            double position = (i + 0.5) * scale - 0.5;
            // Enlarging 2 pixels to 4 gives scale 0.5. Position -0.25 clamps to 0 (one tap), 0.25
            // gives {0, 0.75}, {1, 0.25}, 0.75 gives {0, 0.25}, {1, 0.75}, and 1.25 clamps to 1.
            // At equal size, position equals i, so each pixel copies itself.
            position = std::max(0.0, std::min(position, source - 1.0));
            const int near = static_cast<int>(std::floor(position));
            const double fraction = position - near;
            axis.taps.push_back({near, 1.0 - fraction});
            if (fraction > 0.0 && near + 1 < source)
                axis.taps.push_back({near + 1, fraction});
        }
    }
    // The closing entry lets begin[i + 1] bound the last destination pixel too.
    axis.begin.push_back(axis.taps.size());
    return axis;
}

std::uint32_t ToChannel(double value)
{
    // Rounds half up and clamps to 0..255: 127.5 becomes 128, and a value that rounding pushes
    // just above 255 stays 255.
    const double rounded = std::floor(value + 0.5);
    return static_cast<std::uint32_t>(std::max(0.0, std::min(rounded, 255.0)));
}

}  // namespace

void Bitmap::Reset()
{
    // Drops the pixel block and zeroes the size and format; the failure paths call it so that no
    // partly built buffer stays attached.
    m_width = 0;
    m_height = 0;
    m_format = BITMAP_PIXEL_FORMAT_ARGB8888;
    m_pixels.reset();
}

std::uint32_t Bitmap::ArgbAt(std::size_t index) const
{
    return m_format == BITMAP_PIXEL_FORMAT_ARGB8888 ? m_pixels->argb[index] : FromRgb565(m_pixels->rgb565[index]);
}

// Copy-on-write: when another Bitmap holds the same block, this one takes a private copy before a
// pixel changes, so the other keeps its content. The copy can throw std::bad_alloc, which callers
// catch.
Bitmap::Pixels& Bitmap::OwnPixels()
{
    if (m_pixels.use_count() > 1) {
        m_pixels.reset(new Pixels(*m_pixels));
    }
    return *m_pixels;
}

result Bitmap::Construct(const Dimension& size, BitmapPixelFormat format)
{
    if (IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (!IsAllowedSize(size) || !IsKnownFormat(format))
        return Recorded(E_INVALID_ARG);
    // The size_t cast comes before the multiply, so the product is not formed in int.
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    try {
        m_pixels.reset(new Pixels());
        // Every value starts at 0, which is transparent black in ARGB8888 and black in RGB565.
        if (format == BITMAP_PIXEL_FORMAT_ARGB8888) {
            m_pixels->argb.assign(count, 0u);
        } else {
            m_pixels->rgb565.assign(count, 0u);
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return Recorded(E_OUT_OF_MEMORY);
    }
    // Size and format are set only once the buffer exists; the allocation failure path returns
    // before reaching them.
    m_width = size.width;
    m_height = size.height;
    m_format = format;
    return Recorded(E_SUCCESS);
}

result Bitmap::Construct(const Bitmap& source, const Rectangle& area)
{
    if (IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (!source.IsConstructed())
        return Recorded(E_INVALID_ARG);
    // 64-bit ends so that a huge width or height cannot overflow.
    const long long left = std::max<long long>(area.x, 0);
    const long long top = std::max<long long>(area.y, 0);
    // Example: a 100x50 source and area (-10, 40, 30, 30) clip to left 0, top 40, right 20 and
    // bottom 50, giving a 20x10 bitmap. Only an area with no size, or one that misses the source
    // entirely, is refused.
    const long long right = std::min<long long>(static_cast<long long>(area.x) + area.width, source.m_width);
    const long long bottom = std::min<long long>(static_cast<long long>(area.y) + area.height, source.m_height);
    if (area.width <= 0 || area.height <= 0 || right <= left || bottom <= top)
        return Recorded(E_INVALID_ARG);

    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    try {
        // A clip as large as the source can only be the whole source, so the block is shared
        // instead of copied.
        if (width == source.m_width && height == source.m_height) {
            m_pixels = source.m_pixels;  // shared until either changes a pixel
        } else {
            // Copy the stored pixels as they are: an RGB565 part must not be
            // quantised a second time.
            const Pixels& from = *source.m_pixels;
            m_pixels.reset(new Pixels());
            for (int y = 0; y < height; ++y) {
                // Each row of the clip is a contiguous run of width values in the source buffer,
                // starting at (top + y) * source width + left.
                const std::size_t start = static_cast<std::size_t>(top + y) * source.m_width + left;
                if (source.m_format == BITMAP_PIXEL_FORMAT_ARGB8888) {
                    m_pixels->argb.insert(m_pixels->argb.end(), from.argb.begin() + start,
                                          from.argb.begin() + start + width);
                } else {
                    m_pixels->rgb565.insert(m_pixels->rgb565.end(), from.rgb565.begin() + start,
                                            from.rgb565.begin() + start + width);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return Recorded(E_OUT_OF_MEMORY);
    }
    m_width = width;
    m_height = height;
    m_format = source.m_format;
    return Recorded(E_SUCCESS);
}

result Bitmap::Construct(const Bitmap& source, BitmapPixelFormat format)
{
    if (IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (!source.IsConstructed() || !IsKnownFormat(format))
        return Recorded(E_INVALID_ARG);
    if (format == source.m_format)
        return Construct(source, Rectangle(0, 0, source.m_width, source.m_height));
    std::vector<std::uint32_t> argb = source.ToArgb();
    // A constructed source has at least one pixel, so an empty vector here means ToArgb failed and
    // set the last result.
    if (argb.empty())
        return Recorded(GetLastResult());
    return Construct(std::move(argb), source.GetSize(), format);
}

result Bitmap::Construct(const std::uint32_t* argbPixels, const Dimension& size, BitmapPixelFormat format)
{
    if (IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (argbPixels == nullptr || !IsAllowedSize(size) || !IsKnownFormat(format))
        return Recorded(E_INVALID_ARG);
    std::vector<std::uint32_t> copy;
    try {
        // argbPixels must point at width * height readable values; exactly that many are copied,
        // and the caller keeps its buffer.
        copy.assign(argbPixels, argbPixels + static_cast<std::size_t>(size.width) * size.height);
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Construct(std::move(copy), size, format);
}

result Bitmap::Construct(std::vector<std::uint32_t>&& argbPixels, const Dimension& size, BitmapPixelFormat format)
{
    if (IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (!IsAllowedSize(size) || !IsKnownFormat(format))
        return Recorded(E_INVALID_ARG);
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    // The vector must match the size exactly. On this or any earlier refusal, the caller's vector
    // is left as it was.
    if (argbPixels.size() != count)
        return Recorded(E_INVALID_ARG);
    try {
        m_pixels.reset(new Pixels());
        if (format == BITMAP_PIXEL_FORMAT_ARGB8888) {
            // ARGB8888 takes over the caller's buffer without copying.
            m_pixels->argb = std::move(argbPixels);
        } else {
            m_pixels->rgb565.resize(count);
            // RGB565 converts every value, dropping alpha and the low colour bits.
            std::transform(argbPixels.begin(), argbPixels.end(), m_pixels->rgb565.begin(), ToRgb565);
        }
    } catch (const std::bad_alloc&) {
        Reset();
        return Recorded(E_OUT_OF_MEMORY);
    }
    m_width = size.width;
    m_height = size.height;
    m_format = format;
    return Recorded(E_SUCCESS);
}

result Bitmap::GetPixel(int x, int y, Color& color) const
{
    if (!IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Recorded(E_OUT_OF_RANGE);
    // An RGB565 bitmap reports every pixel as opaque.
    color = Color(ArgbAt(static_cast<std::size_t>(y) * m_width + x));
    return Recorded(E_SUCCESS);
}

result Bitmap::SetPixel(int x, int y, const Color& color)
{
    if (!IsConstructed())
        return Recorded(E_INVALID_STATE);
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Recorded(E_OUT_OF_RANGE);
    const std::size_t index = static_cast<std::size_t>(y) * m_width + x;
    try {
        // Writing goes through OwnPixels, so another bitmap sharing this block sees no change.
        Pixels& pixels = OwnPixels();
        if (m_format == BITMAP_PIXEL_FORMAT_ARGB8888) {
            pixels.argb[index] = color.GetRGB32();
        } else {
            pixels.rgb565[index] = ToRgb565(color.GetRGB32());
        }
    } catch (const std::bad_alloc&) {
        return Recorded(E_OUT_OF_MEMORY);
    }
    return Recorded(E_SUCCESS);
}

std::vector<std::uint32_t> Bitmap::ToArgb() const
{
    std::vector<std::uint32_t> argb;
    if (!IsConstructed()) {
        SetLastResult(E_INVALID_STATE);
        return argb;
    }
    try {
        if (m_format == BITMAP_PIXEL_FORMAT_ARGB8888) {
            argb = m_pixels->argb;
        } else {
            argb.resize(m_pixels->rgb565.size());
            std::transform(m_pixels->rgb565.begin(), m_pixels->rgb565.end(), argb.begin(), FromRgb565);
        }
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return std::vector<std::uint32_t>();
    }
    SetLastResult(E_SUCCESS);
    return argb;
}

// Resamples to size and returns a new bitmap in this bitmap's format, owned by the caller, or null
// on failure. The source is read through ArgbAt, so an RGB565 source scales as opaque colour and
// the result is quantised again.
Bitmap* Bitmap::ScaleN(const Dimension& size) const
{
    if (!IsConstructed()) {
        SetLastResult(E_INVALID_STATE);
        return nullptr;
    }
    if (!IsAllowedSize(size)) {
        SetLastResult(E_INVALID_ARG);
        return nullptr;
    }
    try {
        const AxisTaps columns = MakeTaps(m_width, size.width);
        const AxisTaps rows = MakeTaps(m_height, size.height);
        std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size.width) * size.height);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                // Colours are weighted by their alpha: a transparent pixel has
                // no colour to lend to its neighbours.
                double weight = 0.0, alpha = 0.0, red = 0.0, green = 0.0, blue = 0.0;
                for (std::size_t ty = rows.begin[y]; ty < rows.begin[y + 1]; ++ty) {
                    const Tap& row = rows.taps[ty];
                    const std::size_t rowStart = static_cast<std::size_t>(row.index) * m_width;
                    for (std::size_t tx = columns.begin[x]; tx < columns.begin[x + 1]; ++tx) {
                        const Tap& column = columns.taps[tx];
                        const std::uint32_t pixel = ArgbAt(rowStart + column.index);
                        const double w = row.weight * column.weight;
                        const double wa = w * (pixel >> 24);
                        weight += w;
                        alpha += wa;
                        red += wa * ((pixel >> 16) & 0xFF);
                        green += wa * ((pixel >> 8) & 0xFF);
                        blue += wa * (pixel & 0xFF);
                    }
                }
                // Example: an equal blend of opaque red 0xFFFF0000 and transparent white
                // 0x00FFFFFF gives weight 1, alpha 127.5 and red 127.5 * 255, so the pixel becomes
                // 0x80FF0000 with no white mixed in. When every tap is fully transparent, alpha is
                // 0 and the colour stays black.
                std::uint32_t out = ToChannel(alpha / weight) << 24;
                if (alpha > 0.0) {
                    out |= (ToChannel(red / alpha) << 16) | (ToChannel(green / alpha) << 8) | ToChannel(blue / alpha);
                }
                scaled[static_cast<std::size_t>(y) * size.width + x] = out;
            }
        }
        std::unique_ptr<Bitmap> bitmap(new Bitmap());
        // The vector is moved into Construct, which converts back to RGB565 when this bitmap uses
        // that format.
        if (IsFailed(bitmap->Construct(std::move(scaled), size, m_format)))
            return nullptr;
        SetLastResult(E_SUCCESS);
        return bitmap.release();
    } catch (const std::bad_alloc&) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
}

}}  // namespace Osp::Graphics
