#include "vuna/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using Osp::Graphics::Bitmap;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888;
using Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565;
using Osp::Graphics::BitmapPixelFormat;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Graphics::Rectangle;

namespace {

const BitmapPixelFormat FORMATS[] = {BITMAP_PIXEL_FORMAT_ARGB8888, BITMAP_PIXEL_FORMAT_RGB565};

// 4 x 3, every pixel different, so a wrong row or column shows.
const std::uint32_t GRID[] = {
    0xFF000000, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000100, 0xFF000101,
    0xFF000102, 0xFF000103, 0xFF000200, 0xFF000201, 0xFF000202, 0xFF000203,
};

std::uint32_t PixelAt(const Bitmap& bitmap, int x, int y)
{
    Color color;
    EXPECT_EQ(E_SUCCESS, bitmap.GetPixel(x, y, color)) << "at " << x << "," << y;
    return color.GetRGB32();
}

struct SizeCase {
    int width;
    int height;
    BitmapPixelFormat format;
    result expected;
};

TEST(BitmapTest, ConstructChecksSideLimitsAndFormat)
{
    const SizeCase cases[] = {
        {1, 1, BITMAP_PIXEL_FORMAT_ARGB8888, E_SUCCESS},
        {Bitmap::MAX_SIDE, 1, BITMAP_PIXEL_FORMAT_ARGB8888, E_SUCCESS},
        {1, Bitmap::MAX_SIDE, BITMAP_PIXEL_FORMAT_RGB565, E_SUCCESS},
        {Bitmap::MAX_SIDE, Bitmap::MAX_SIDE, BITMAP_PIXEL_FORMAT_RGB565, E_SUCCESS},
        {Bitmap::MAX_SIDE + 1, 1, BITMAP_PIXEL_FORMAT_ARGB8888, E_INVALID_ARG},
        {1, Bitmap::MAX_SIDE + 1, BITMAP_PIXEL_FORMAT_RGB565, E_INVALID_ARG},
        {0, 5, BITMAP_PIXEL_FORMAT_ARGB8888, E_INVALID_ARG},
        {5, 0, BITMAP_PIXEL_FORMAT_ARGB8888, E_INVALID_ARG},
        {-1, 5, BITMAP_PIXEL_FORMAT_ARGB8888, E_INVALID_ARG},
        {5, -2147483647 - 1, BITMAP_PIXEL_FORMAT_RGB565, E_INVALID_ARG},
        {4, 4, static_cast<BitmapPixelFormat>(0), E_INVALID_ARG},
        {4, 4, static_cast<BitmapPixelFormat>(3), E_INVALID_ARG},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        Bitmap bitmap;
        EXPECT_EQ(c.expected, bitmap.Construct(Dimension(c.width, c.height), c.format));
        EXPECT_EQ(c.expected, GetLastResult());
        EXPECT_EQ(c.expected == E_SUCCESS, bitmap.IsConstructed());
        if (c.expected == E_SUCCESS) {
            EXPECT_EQ(Dimension(c.width, c.height), bitmap.GetSize());
            EXPECT_EQ(c.format, bitmap.GetPixelFormat());
        } else {
            EXPECT_EQ(Dimension(0, 0), bitmap.GetSize());
        }
    }
}

TEST(BitmapTest, SecondConstructIsRefusedAndKeepsThePixels)
{
    Bitmap bitmap;
    ASSERT_EQ(E_SUCCESS, bitmap.Construct(GRID, Dimension(4, 3), BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(E_INVALID_STATE, bitmap.Construct(Dimension(2, 2), BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());
    EXPECT_EQ(E_INVALID_STATE, bitmap.Construct(bitmap, BITMAP_PIXEL_FORMAT_RGB565));
    EXPECT_EQ(Dimension(4, 3), bitmap.GetSize());
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(GRID), std::end(GRID)), bitmap.ToArgb());
}

TEST(BitmapTest, BlankBitmapIsTransparentBlackOrOpaqueBlack)
{
    Bitmap argb;
    ASSERT_EQ(E_SUCCESS, argb.Construct(Dimension(3, 2), BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(std::vector<std::uint32_t>(6, 0x00000000u), argb.ToArgb());
    Bitmap rgb565;
    ASSERT_EQ(E_SUCCESS, rgb565.Construct(Dimension(3, 2), BITMAP_PIXEL_FORMAT_RGB565));
    EXPECT_EQ(std::vector<std::uint32_t>(6, 0xFF000000u), rgb565.ToArgb());
}

TEST(BitmapTest, PixelAccessOutsideOrBeforeConstructIsRefused)
{
    Bitmap unbuilt;
    Color color;
    EXPECT_EQ(E_INVALID_STATE, unbuilt.GetPixel(0, 0, color));
    EXPECT_EQ(E_INVALID_STATE, unbuilt.SetPixel(0, 0, color));
    EXPECT_TRUE(unbuilt.ToArgb().empty());
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());

    Bitmap bitmap;
    ASSERT_EQ(E_SUCCESS, bitmap.Construct(Dimension(4, 3), BITMAP_PIXEL_FORMAT_ARGB8888));
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}};
    for (const auto& p : outside) {
        EXPECT_EQ(E_OUT_OF_RANGE, bitmap.GetPixel(p[0], p[1], color)) << p[0] << "," << p[1];
        EXPECT_EQ(E_OUT_OF_RANGE, bitmap.SetPixel(p[0], p[1], Color::COLOR_RED)) << p[0] << "," << p[1];
        EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
    }
    EXPECT_EQ(E_SUCCESS, bitmap.SetPixel(3, 2, Color(1, 2, 3, 4)));
    EXPECT_EQ(0x04010203u, PixelAt(bitmap, 3, 2));
}

TEST(BitmapTest, NullPixelsAreRefused)
{
    Bitmap bitmap;
    EXPECT_EQ(E_INVALID_ARG, bitmap.Construct(static_cast<const std::uint32_t*>(nullptr), Dimension(1, 1),
                                              BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_FALSE(bitmap.IsConstructed());
    std::vector<std::uint32_t> tooFew(5, 0xFFFFFFFFu);
    EXPECT_EQ(E_INVALID_ARG, bitmap.Construct(std::move(tooFew), Dimension(2, 3), BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_FALSE(bitmap.IsConstructed());
}

struct QuantiseCase {
    std::uint32_t written;
    std::uint32_t readBack;
};

// 5 bits of red and blue, 6 of green; the dropped low bits come back as a
// copy of the top bits, and alpha is always opaque.
const QuantiseCase QUANTISE_CASES[] = {
    {0xFFFFFFFF, 0xFFFFFFFF}, {0x00000000, 0xFF000000}, {0x80C86432, 0xFFCE6531},  // 200,100,50 -> 206,101,49
    {0xFF123456, 0xFF103452},                                                      // 18,52,86 -> 16,52,82
    {0xFF070307, 0xFF000000},                                                      // below one step: black
    {0xFF080408, 0xFF080408},                                                      // exactly one step
    {0xFFFF8000, 0xFFFF8200},                                                      // 255,128,0 -> 255,130,0
};

TEST(BitmapTest, Rgb565QuantisesEveryWayIn)
{
    for (const QuantiseCase& c : QUANTISE_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.written);
        Bitmap drawn;
        ASSERT_EQ(E_SUCCESS, drawn.Construct(Dimension(1, 1), BITMAP_PIXEL_FORMAT_RGB565));
        ASSERT_EQ(E_SUCCESS, drawn.SetPixel(0, 0, Color(c.written)));
        EXPECT_EQ(c.readBack, PixelAt(drawn, 0, 0));

        Bitmap given;
        ASSERT_EQ(E_SUCCESS, given.Construct(&c.written, Dimension(1, 1), BITMAP_PIXEL_FORMAT_RGB565));
        EXPECT_EQ(std::vector<std::uint32_t>{c.readBack}, given.ToArgb());

        Bitmap full;
        ASSERT_EQ(E_SUCCESS, full.Construct(&c.written, Dimension(1, 1), BITMAP_PIXEL_FORMAT_ARGB8888));
        EXPECT_EQ(c.written, PixelAt(full, 0, 0));
        Bitmap converted;
        ASSERT_EQ(E_SUCCESS, converted.Construct(full, BITMAP_PIXEL_FORMAT_RGB565));
        EXPECT_EQ(BITMAP_PIXEL_FORMAT_RGB565, converted.GetPixelFormat());
        EXPECT_EQ(c.readBack, PixelAt(converted, 0, 0));

        // Back to 32 bits the quantised colour stays as it is.
        Bitmap widened;
        ASSERT_EQ(E_SUCCESS, widened.Construct(converted, BITMAP_PIXEL_FORMAT_ARGB8888));
        EXPECT_EQ(c.readBack, PixelAt(widened, 0, 0));
    }
}

TEST(BitmapTest, FormatCopyNeedsABuiltSourceAndAKnownFormat)
{
    Bitmap unbuilt;
    Bitmap copy;
    EXPECT_EQ(E_INVALID_ARG, copy.Construct(unbuilt, BITMAP_PIXEL_FORMAT_ARGB8888));
    Bitmap source;
    ASSERT_EQ(E_SUCCESS, source.Construct(GRID, Dimension(4, 3), BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(E_INVALID_ARG, copy.Construct(source, static_cast<BitmapPixelFormat>(3)));
    EXPECT_FALSE(copy.IsConstructed());
    EXPECT_EQ(E_SUCCESS, copy.Construct(source, BITMAP_PIXEL_FORMAT_ARGB8888));
    EXPECT_EQ(source.ToArgb(), copy.ToArgb());
}

struct AreaCase {
    Rectangle area;
    result expected;
    Dimension size;
    int sourceX;  // where the copy's top-left pixel comes from
    int sourceY;
};

TEST(BitmapTest, SubRectangleCopyIsClippedToTheSource)
{
    const AreaCase cases[] = {
        {Rectangle(1, 1, 2, 2), E_SUCCESS, Dimension(2, 2), 1, 1},
        {Rectangle(0, 0, 4, 3), E_SUCCESS, Dimension(4, 3), 0, 0},
        {Rectangle(-1, -1, 3, 3), E_SUCCESS, Dimension(2, 2), 0, 0},
        {Rectangle(2, 1, 100, 100), E_SUCCESS, Dimension(2, 2), 2, 1},
        {Rectangle(3, 2, 2147483647, 2147483647), E_SUCCESS, Dimension(1, 1), 3, 2},
        {Rectangle(4, 0, 2, 2), E_INVALID_ARG, Dimension(), 0, 0},
        {Rectangle(0, 3, 2, 2), E_INVALID_ARG, Dimension(), 0, 0},
        {Rectangle(-5, 0, 5, 3), E_INVALID_ARG, Dimension(), 0, 0},
        {Rectangle(1, 1, 0, 2), E_INVALID_ARG, Dimension(), 0, 0},
        {Rectangle(1, 1, 2, -1), E_INVALID_ARG, Dimension(), 0, 0},
    };
    for (BitmapPixelFormat format : FORMATS) {
        Bitmap source;
        ASSERT_EQ(E_SUCCESS, source.Construct(GRID, Dimension(4, 3), format));
        const std::vector<std::uint32_t> sourcePixels = source.ToArgb();
        for (const AreaCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " area " << c.area.x << "," << c.area.y << " "
                                            << c.area.width << "x" << c.area.height);
            Bitmap part;
            EXPECT_EQ(c.expected, part.Construct(source, c.area));
            EXPECT_EQ(c.expected, GetLastResult());
            if (c.expected != E_SUCCESS) {
                EXPECT_FALSE(part.IsConstructed());
                continue;
            }
            ASSERT_EQ(c.size, part.GetSize());
            EXPECT_EQ(format, part.GetPixelFormat());
            for (int y = 0; y < c.size.height; ++y) {
                for (int x = 0; x < c.size.width; ++x) {
                    EXPECT_EQ(sourcePixels[(c.sourceY + y) * 4 + c.sourceX + x], PixelAt(part, x, y));
                }
            }
        }
    }
    Bitmap unbuilt;
    Bitmap part;
    EXPECT_EQ(E_INVALID_ARG, part.Construct(unbuilt, Rectangle(0, 0, 1, 1)));
}

// A whole copy shares the pixels (painters may keep what they made of
// them) until either bitmap changes one; a change reaches that bitmap only.
TEST(BitmapTest, WholeCopySharesPixelsUntilEitherChanges)
{
    for (BitmapPixelFormat format : FORMATS) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        for (bool changeCopy : {true, false}) {
            SCOPED_TRACE(changeCopy ? "the copy changes" : "the source changes");
            Bitmap source;
            ASSERT_EQ(E_SUCCESS, source.Construct(GRID, Dimension(4, 3), format));
            const std::vector<std::uint32_t> before = source.ToArgb();
            Bitmap copy;
            ASSERT_EQ(E_SUCCESS, copy.Construct(source, Rectangle(0, 0, 4, 3)));
            Bitmap sameFormat;
            ASSERT_EQ(E_SUCCESS, sameFormat.Construct(source, format));
            Bitmap part;
            ASSERT_EQ(E_SUCCESS, part.Construct(source, Rectangle(0, 0, 4, 2)));
            EXPECT_TRUE(copy.SharesPixelsWith(source));
            EXPECT_TRUE(source.SharesPixelsWith(sameFormat));
            EXPECT_FALSE(part.SharesPixelsWith(source));

            Bitmap& changed = changeCopy ? copy : source;
            const Bitmap& kept = changeCopy ? source : copy;
            ASSERT_EQ(E_SUCCESS, changed.SetPixel(1, 2, Color(0xFFFFFFFFu)));
            EXPECT_FALSE(changed.SharesPixelsWith(kept));
            EXPECT_EQ(before, kept.ToArgb());
            EXPECT_EQ(before, sameFormat.ToArgb());
            EXPECT_EQ(0xFFFFFFFFu, PixelAt(changed, 1, 2));
            EXPECT_EQ(before[0], PixelAt(changed, 0, 0));
        }
    }
    Bitmap unbuilt;
    Bitmap other;
    EXPECT_FALSE(unbuilt.SharesPixelsWith(other));
}

TEST(BitmapTest, ScaleKeepsAUniformColourAtEverySize)
{
    const Dimension sizes[] = {Dimension(7, 5),   Dimension(14, 10), Dimension(3, 2), Dimension(1, 1),
                               Dimension(100, 1), Dimension(2, 33),  Dimension(5, 7)};
    const std::uint32_t colours[] = {0xFFC86432, 0x800A141E, 0xFFFFFFFF};
    for (BitmapPixelFormat format : FORMATS) {
        for (std::uint32_t colour : colours) {
            const std::vector<std::uint32_t> pixels(7 * 5, colour);
            Bitmap source;
            ASSERT_EQ(E_SUCCESS, source.Construct(pixels.data(), Dimension(7, 5), format));
            const std::uint32_t stored = source.ToArgb()[0];
            for (const Dimension& size : sizes) {
                SCOPED_TRACE(testing::Message() << "format " << format << " colour " << std::hex << colour << std::dec
                                                << " to " << size.width << "x" << size.height);
                std::unique_ptr<Bitmap> scaled(source.ScaleN(size));
                ASSERT_NE(nullptr, scaled);
                EXPECT_EQ(E_SUCCESS, GetLastResult());
                EXPECT_EQ(size, scaled->GetSize());
                EXPECT_EQ(format, scaled->GetPixelFormat());
                EXPECT_EQ(std::vector<std::uint32_t>(size.width * size.height, stored), scaled->ToArgb());
            }
        }
    }
}

struct BlendCase {
    std::vector<std::uint32_t> row;  // a single source row
    int width;                       // scaled to width x 1
    std::vector<std::uint32_t> expected;
};

TEST(BitmapTest, ScaleBlendsNeighboursAndWeighsColourByAlpha)
{
    const BlendCase cases[] = {
        // Enlarging interpolates between pixel centres.
        {{0xFF000000, 0xFFFFFFFF}, 4, {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF}},
        // Shrinking averages the pixels each output covers.
        {{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}, 2, {0xFF000000, 0xFFFFFFFF}},
        {{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}, 2, {0xFF808080, 0xFF808080}},
        {{0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF}, 1, {0xFF404040}},
        // A transparent pixel lowers alpha but does not darken the colour.
        {{0xFFFF0000, 0x000000FF}, 1, {0x80FF0000}},
        {{0x00000000, 0x00000000}, 1, {0x00000000}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.size() << " -> " << c.width);
        Bitmap source;
        ASSERT_EQ(E_SUCCESS, source.Construct(c.row.data(), Dimension(static_cast<int>(c.row.size()), 1),
                                              BITMAP_PIXEL_FORMAT_ARGB8888));
        std::unique_ptr<Bitmap> scaled(source.ScaleN(Dimension(c.width, 1)));
        ASSERT_NE(nullptr, scaled);
        EXPECT_EQ(c.expected, scaled->ToArgb());
    }
}

TEST(BitmapTest, ScaleRefusesBadSizesAndUnbuiltBitmaps)
{
    Bitmap source;
    ASSERT_EQ(E_SUCCESS, source.Construct(GRID, Dimension(4, 3), BITMAP_PIXEL_FORMAT_ARGB8888));
    const Dimension bad[] = {Dimension(0, 1), Dimension(1, 0), Dimension(-3, 3), Dimension(Bitmap::MAX_SIDE + 1, 1),
                             Dimension(1, Bitmap::MAX_SIDE + 1)};
    for (const Dimension& size : bad) {
        SetLastResult(E_SUCCESS);
        std::unique_ptr<Bitmap> scaled(source.ScaleN(size));
        EXPECT_EQ(nullptr, scaled) << size.width << "x" << size.height;
        EXPECT_EQ(E_INVALID_ARG, GetLastResult()) << size.width << "x" << size.height;
    }
    Bitmap unbuilt;
    std::unique_ptr<Bitmap> scaled(unbuilt.ScaleN(Dimension(2, 2)));
    EXPECT_EQ(nullptr, scaled);
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());
}

}  // namespace
