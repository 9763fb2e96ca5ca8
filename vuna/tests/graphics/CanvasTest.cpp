#include "vuna/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/GraphicsPrinters.h"
#include "vuna/base/ArrayList.h"

using Osp::Base::Collection::ArrayList;
using Osp::Graphics::Bitmap;
using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

const Color WHITE(255, 255, 255);
const Color RED(255, 0, 0);

bool Near(const Color& a, const Color& b, int tolerance)
{
    return std::abs(a.GetRed() - b.GetRed()) <= tolerance && std::abs(a.GetGreen() - b.GetGreen()) <= tolerance &&
           std::abs(a.GetBlue() - b.GetBlue()) <= tolerance && std::abs(a.GetAlpha() - b.GetAlpha()) <= tolerance;
}

class CanvasTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(E_SUCCESS, m_canvas.Construct(Rectangle(0, 0, 100, 100))); }

    Color At(int x, int y) const
    {
        Color color;
        EXPECT_EQ(E_SUCCESS, m_canvas.GetPixel(Point(x, y), color)) << x << ", " << y;
        return color;
    }

    // A list of points the test owns.
    struct Points {
        explicit Points(std::initializer_list<Point> points)
        {
            list.Construct(static_cast<int>(points.size()));
            for (const Point& p : points) {
                owned.push_back(std::make_unique<Point>(p));
                list.Add(owned.back().get());
            }
        }
        ArrayList list;
        std::vector<std::unique_ptr<Point>> owned;
    };

    Canvas m_canvas;
};

TEST_F(CanvasTest, StartsInTheBackgroundColourAndFillsExactlyTheRectangle)
{
    EXPECT_EQ(WHITE, At(50, 50));
    ASSERT_EQ(E_SUCCESS, m_canvas.FillRectangle(RED, Rectangle(10, 20, 30, 40)));
    EXPECT_EQ(RED, At(10, 20));
    EXPECT_EQ(RED, At(39, 59));
    EXPECT_EQ(WHITE, At(9, 20));
    EXPECT_EQ(WHITE, At(40, 59));
    EXPECT_EQ(WHITE, At(39, 60));
}

TEST_F(CanvasTest, ClearPaintsTheBackgroundColourOverEverything)
{
    m_canvas.FillRectangle(RED, Rectangle(0, 0, 100, 100));
    m_canvas.SetBackgroundColor(Color(0, 0, 255));
    ASSERT_EQ(E_SUCCESS, m_canvas.Clear());
    EXPECT_EQ(Color(0, 0, 255), At(0, 0));
    EXPECT_EQ(Color(0, 0, 255), At(99, 99));
}

TEST_F(CanvasTest, PolylineFollowsItsPointsInTheForegroundColourAndWidth)
{
    m_canvas.SetForegroundColor(RED);
    ASSERT_EQ(E_SUCCESS, m_canvas.SetLineWidth(5));
    Points points({Point(10, 10), Point(90, 10), Point(90, 90)});
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawPolyline(points.list));

    // On both segments and at the turn, and as wide as asked (2 pixels each side).
    for (const Point& p :
         {Point(50, 10), Point(50, 8), Point(50, 12), Point(90, 10), Point(90, 50), Point(88, 50), Point(92, 50)}) {
        EXPECT_EQ(RED, At(p.x, p.y)) << p.x << ", " << p.y;
    }
    // Beside the line, and where no segment goes (the closing side is not drawn).
    for (const Point& p : {Point(50, 15), Point(50, 5), Point(85, 50), Point(50, 50), Point(30, 70)}) {
        EXPECT_EQ(WHITE, At(p.x, p.y)) << p.x << ", " << p.y;
    }
}

TEST_F(CanvasTest, OnePixelLineCoversOneRow)
{
    m_canvas.SetForegroundColor(RED);
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawLine(Point(10, 30), Point(80, 30)));
    EXPECT_EQ(RED, At(40, 30));
    EXPECT_EQ(WHITE, At(40, 29));
    EXPECT_EQ(WHITE, At(40, 31));
}

TEST_F(CanvasTest, RectangleOutlineStaysInsideTheRectangle)
{
    m_canvas.SetForegroundColor(RED);
    m_canvas.SetLineWidth(2);
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawRectangle(Rectangle(10, 10, 50, 50)));
    EXPECT_EQ(RED, At(10, 30));
    EXPECT_EQ(RED, At(11, 30));
    EXPECT_EQ(RED, At(59, 30));
    EXPECT_EQ(WHITE, At(12, 30));
    EXPECT_EQ(WHITE, At(9, 30));
    EXPECT_EQ(WHITE, At(60, 30));
}

TEST_F(CanvasTest, BitmapDrawnIntoARectangleIsScaledToIt)
{
    // Four quadrants of distinct colours, scaled from 2 x 2 to 80 x 60.
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    Bitmap bitmap;
    ASSERT_EQ(E_SUCCESS, bitmap.Construct(pixels, Dimension(2, 2), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawBitmap(Rectangle(10, 20, 80, 60), bitmap));

    EXPECT_EQ(Color(255, 0, 0), At(12, 22));
    EXPECT_EQ(Color(0, 255, 0), At(87, 22));
    EXPECT_EQ(Color(0, 0, 255), At(12, 77));
    EXPECT_EQ(Color(255, 255, 0), At(87, 77));
    // Nothing outside the destination.
    EXPECT_EQ(WHITE, At(9, 50));
    EXPECT_EQ(WHITE, At(90, 50));
    EXPECT_EQ(WHITE, At(50, 19));
    EXPECT_EQ(WHITE, At(50, 80));
}

TEST_F(CanvasTest, BitmapAtAPointKeepsItsSizeAndBlendsItsAlpha)
{
    // Straight half-transparent red over white comes out pink; RGB565 is opaque.
    const std::uint32_t pixels[] = {0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000};
    Bitmap halfRed;
    ASSERT_EQ(E_SUCCESS, halfRed.Construct(pixels, Dimension(2, 2), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    Bitmap opaque;
    ASSERT_EQ(E_SUCCESS, opaque.Construct(pixels, Dimension(2, 2), Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565));

    ASSERT_EQ(E_SUCCESS, m_canvas.DrawBitmap(Point(5, 5), halfRed));
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawBitmap(Point(50, 50), opaque));

    EXPECT_TRUE(Near(Color(255, 127, 127), At(6, 6), 2)) << testing::PrintToString(At(6, 6));
    EXPECT_EQ(WHITE, At(7, 7));
    EXPECT_EQ(RED, At(51, 51));
    EXPECT_EQ(WHITE, At(52, 52));
}

TEST_F(CanvasTest, TransparentPixelsReadBackStraight)
{
    m_canvas.SetBackgroundColor(Color(0, 0, 0, 0));
    m_canvas.Clear();
    ASSERT_EQ(E_SUCCESS, m_canvas.FillRectangle(Color(200, 100, 50, 128), Rectangle(0, 0, 10, 10)));

    EXPECT_TRUE(Near(Color(200, 100, 50, 128), At(5, 5), 2)) << testing::PrintToString(At(5, 5));
    EXPECT_EQ(Color(0, 0, 0, 0), At(50, 50));
    std::unique_ptr<Bitmap> copy(m_canvas.GetBitmapN());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(Dimension(100, 100), copy->GetSize());
    Color copied;
    ASSERT_EQ(E_SUCCESS, copy->GetPixel(5, 5, copied));
    EXPECT_EQ(At(5, 5), copied);
}

TEST_F(CanvasTest, TextLeavesDarkPixelsOnlyWhereItIsDrawn)
{
    ASSERT_EQ(E_SUCCESS, m_canvas.SetFont(20, true));
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawText(Point(5, 5), "Hello"));
    std::unique_ptr<Bitmap> pixels(m_canvas.GetBitmapN());
    ASSERT_NE(nullptr, pixels);
    int inside = 0;
    int below = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            Color c;
            pixels->GetPixel(x, y, c);
            const bool dark = c.GetRed() < 100;
            (y < 35 ? inside : below) += dark ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(0, below);
}

TEST_F(CanvasTest, WrappedTextReportsTheHeightItNeeds)
{
    int oneLine = 0;
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawText(Rectangle(0, 0, 100, 100), "word", oneLine));
    int manyLines = 0;
    ASSERT_EQ(E_SUCCESS, m_canvas.DrawText(Rectangle(0, 0, 100, 100), "word word word word word word", manyLines));
    EXPECT_GT(oneLine, 10);
    EXPECT_GE(manyLines, 3 * oneLine);
}

TEST_F(CanvasTest, ViewOfASurfacePaintsOnlyItsArea)
{
    Canvas view;
    ASSERT_EQ(E_SUCCESS, view.Construct(m_canvas.GetSurface(), Rectangle(20, 20, 30, 30)));
    EXPECT_EQ(Rectangle(20, 20, 30, 30), view.GetBounds());
    // Coordinates are the view's own, and nothing lands outside it.
    ASSERT_EQ(E_SUCCESS, view.FillRectangle(RED, Rectangle(-10, -10, 100, 15)));
    EXPECT_EQ(RED, At(20, 20));
    EXPECT_EQ(RED, At(49, 24));
    EXPECT_EQ(WHITE, At(20, 25));
    EXPECT_EQ(WHITE, At(19, 20));
    EXPECT_EQ(WHITE, At(50, 20));
}

TEST(CanvasErrorTest, FailuresAreResults)
{
    Canvas unconstructed;
    EXPECT_EQ(E_INVALID_STATE, unconstructed.FillRectangle(RED, Rectangle(0, 0, 1, 1)));
    EXPECT_EQ(E_INVALID_STATE, unconstructed.Clear());
    EXPECT_EQ(nullptr, unconstructed.GetBitmapN());
    EXPECT_EQ(E_INVALID_STATE, GetLastResult());

    Canvas canvas;
    EXPECT_EQ(E_INVALID_ARG, canvas.Construct(Rectangle(0, 0, 0, 10)));
    EXPECT_EQ(E_INVALID_ARG, canvas.Construct(Rectangle(0, 0, Bitmap::MAX_SIDE + 1, 10)));
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, 10, 10)));
    EXPECT_EQ(E_INVALID_STATE, canvas.Construct(Rectangle(0, 0, 10, 10)));
    EXPECT_EQ(E_INVALID_ARG, canvas.SetLineWidth(0));
    EXPECT_EQ(E_INVALID_ARG, canvas.SetFont(0, false));

    Color color;
    EXPECT_EQ(E_OUT_OF_RANGE, canvas.GetPixel(Point(10, 0), color));
    EXPECT_EQ(E_OUT_OF_RANGE, canvas.GetPixel(Point(0, -1), color));

    Bitmap unbuilt;
    EXPECT_EQ(E_INVALID_ARG, canvas.DrawBitmap(Point(0, 0), unbuilt));
    EXPECT_EQ(E_INVALID_ARG, canvas.DrawBitmap(Rectangle(0, 0, 0, 5), unbuilt));

    // A polyline needs two points, and only points.
    Point single(1, 1);
    ArrayList one;
    one.Construct();
    one.Add(&single);
    EXPECT_EQ(E_INVALID_ARG, canvas.DrawPolyline(one));
    Osp::Base::String notAPoint("x");
    one.Add(&notAPoint);
    EXPECT_EQ(E_INVALID_ARG, canvas.DrawPolyline(one));
}

}  // namespace
