#pragma once
// A picture in memory. ARGB8888 keeps 32 bits a pixel (straight alpha);
// RGB565 keeps 16 bits a pixel and no alpha, so colours read back quantised
// and opaque.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vuna/base/Result.h"
#include "vuna/graphics/Color.h"
#include "vuna/graphics/Geometry.h"

namespace Osp { namespace Graphics {

enum BitmapPixelFormat {
    BITMAP_PIXEL_FORMAT_RGB565 = 1,
    BITMAP_PIXEL_FORMAT_ARGB8888 = 2,
};

class Bitmap : public Osp::Base::Object {
public:
    // The largest side a bitmap may have; larger requests are refused rather
    // than allocated.
    static const int MAX_SIDE = 4096;

    Bitmap() = default;
    ~Bitmap() override = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Every Construct gives E_OUT_OF_MEMORY when the pixels cannot be
    // allocated and leaves the bitmap unconstructed on any failure.

    // A blank bitmap (transparent black for ARGB8888, black for RGB565).
    // E_INVALID_ARG for a side below 1 or above MAX_SIDE or an unknown format;
    // E_INVALID_STATE when already constructed.
    result Construct(const Dimension& size, BitmapPixelFormat format);
    // A copy of the part of source inside area (clipped to the source);
    // E_INVALID_ARG when nothing of it is inside.
    result Construct(const Bitmap& source, const Rectangle& area);
    // A copy of source in another format; E_INVALID_ARG for an unconstructed
    // source or an unknown format.
    result Construct(const Bitmap& source, BitmapPixelFormat format);
    // Pixels given as 0xAARRGGBB values, row by row (width * height of them).
    result Construct(const std::uint32_t* argbPixels, const Dimension& size, BitmapPixelFormat format);
    // The same, taking over the pixels instead of copying them (a decoder's
    // output can be as large as MAX_SIDE squared). E_INVALID_ARG when the
    // vector does not hold exactly width * height pixels.
    result Construct(std::vector<std::uint32_t>&& argbPixels, const Dimension& size, BitmapPixelFormat format);

    bool IsConstructed() const { return m_width > 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    Dimension GetSize() const { return Dimension(m_width, m_height); }
    BitmapPixelFormat GetPixelFormat() const { return m_format; }

    // E_OUT_OF_RANGE outside the bitmap, E_INVALID_STATE before Construct.
    result GetPixel(int x, int y, Color& color) const;
    // The same; and E_OUT_OF_MEMORY when the bitmap's pixels, shared with a
    // copy until now, cannot be copied for it to change.
    result SetPixel(int x, int y, const Color& color);

    // Every pixel as 0xAARRGGBB, row by row (RGB565 expanded, alpha 255);
    // empty before Construct.
    std::vector<std::uint32_t> ToArgb() const;
    // A new bitmap of the given size and the same format, scaled smoothly
    // (area average when shrinking, bilinear when enlarging); the caller
    // deletes it. Null with E_INVALID_ARG for a bad size, E_INVALID_STATE
    // before Construct.
    Bitmap* ScaleN(const Dimension& size) const;

    // Platform-internal: whether this bitmap and other hold the very same
    // pixels (one is a whole copy of the other, and neither has changed a
    // pixel since), which a painter that kept what it made of one may reuse.
    bool SharesPixelsWith(const Bitmap& other) const { return m_pixels != nullptr && m_pixels == other.m_pixels; }

private:
    // The pixels of one format. A whole copy of a bitmap shares them with
    // it until either changes a pixel: copies are cheap (controls keep their
    // own copy of every picture they are given).
    struct Pixels {
        std::vector<std::uint32_t> argb;    // used for ARGB8888
        std::vector<std::uint16_t> rgb565;  // used for RGB565
    };

    std::uint32_t ArgbAt(std::size_t index) const;
    void Reset();
    // The pixels, made this bitmap's alone before a change.
    Pixels& OwnPixels();

    int m_width = 0;
    int m_height = 0;
    BitmapPixelFormat m_format = BITMAP_PIXEL_FORMAT_ARGB8888;
    std::shared_ptr<Pixels> m_pixels;  // null before Construct
};

}}  // namespace Osp::Graphics
