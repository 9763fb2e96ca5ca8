/*
 * Checks what a label paints on a rendered screen: its background colour, a stretched copy of its
 * background bitmap, and its text in a chosen colour, all kept inside its absolute bounds. Most
 * tests use the fixture's frame and form, add one label, render the frame and read single pixels
 * or count dark ones. InkHeight builds its own frame for a screen profile, so the last test can
 * compare the height of the text's ink across profiles and text sizes.
 */
#include "vuna/ui/controls/Label.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/UiTestSupport.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Label;
using VunaTest::CountPixels;
using VunaTest::IsDark;
using VunaTest::PixelAt;
using VunaTest::Render;

namespace {

const Color BANNER(70, 95, 119);
// The colour these tests expect wherever only the fixture's form shows.
const Color WHITE(255, 255, 255);

class LabelTest : public VunaTest::FormFixture {};

TEST_F(LabelTest, BackgroundColourCoversTheLabelAtItsScreenPosition)
{
    Label* pLabel = AddLabel(Rectangle(40, 50, 100, 60), "");
    pLabel->SetBackgroundColor(BANNER);
    const Rectangle at = pLabel->GetAbsoluteBounds();

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(BANNER, PixelAt(*screen, at.x, at.y));
    // For a 100 x 60 label, +99 and +59 are its last column and row, and the next two checks test
    // the first pixel outside on each side.
    EXPECT_EQ(BANNER, PixelAt(*screen, at.x + 99, at.y + 59));
    EXPECT_EQ(WHITE, PixelAt(*screen, at.x - 1, at.y));
    EXPECT_EQ(WHITE, PixelAt(*screen, at.x, at.y + 60));
}

TEST_F(LabelTest, TransparentBackgroundShowsWhatIsBehind)
{
    m_pForm->SetBackgroundColor(Color(10, 120, 10));
    // No background colour is set on this label, so the form's colour is expected at its centre.
    Label* pLabel = AddLabel(Rectangle(0, 0, 100, 60), "");
    const Rectangle at = pLabel->GetAbsoluteBounds();

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    EXPECT_EQ(Color(10, 120, 10), PixelAt(*screen, at.x + 50, at.y + 30));
}

TEST_F(LabelTest, KeepsItsOwnCopyOfTheBackgroundBitmapStretchedOverIt)
{
    Label* pLabel = AddLabel(Rectangle(10, 10, 120, 80), "");
    {
        // A 3 x 2 opaque green picture; the label stretches it to 120 x 80, so even the far corner
        // pixel shows that green.
        std::unique_ptr<Bitmap> picture = VunaTest::SolidBitmap(0xFF00C000, 3, 2);
        ASSERT_EQ(E_SUCCESS, pLabel->SetBackgroundBitmap(*picture));
    }  // the caller's bitmap is gone
    const Rectangle at = pLabel->GetAbsoluteBounds();

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    EXPECT_EQ(Color(0, 0xC0, 0), PixelAt(*screen, at.x, at.y));
    EXPECT_EQ(Color(0, 0xC0, 0), PixelAt(*screen, at.x + 119, at.y + 79));
    EXPECT_EQ(WHITE, PixelAt(*screen, at.x + 120, at.y + 40));

    // A bitmap that was never constructed is refused, and the earlier 3-pixel-wide copy stays in
    // place.
    Bitmap unbuilt;
    EXPECT_EQ(E_INVALID_ARG, pLabel->SetBackgroundBitmap(unbuilt));
    ASSERT_NE(nullptr, pLabel->GetBackgroundBitmap());
    EXPECT_EQ(3, pLabel->GetBackgroundBitmap()->GetWidth());
}

TEST_F(LabelTest, TextIsDrawnInsideTheLabelOnly)
{
    Label* pLabel = AddLabel(Rectangle(20, 100, 200, 40), "A text far too long to fit on the label at all");
    pLabel->SetBackgroundColor(WHITE);
    pLabel->SetTextColor(Color(0, 0, 0));
    const Rectangle at = pLabel->GetAbsoluteBounds();

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    // The text is longer than the label is wide, so the check is that some ink lands inside the
    // label and none spills around it.
    EXPECT_GT(CountPixels(*screen, at, IsDark), 50);
    // Above, below and beside the label the form stays white.
    const Rectangle around[] = {
        Rectangle(at.x, at.y - 30, at.width, 30),
        Rectangle(at.x, at.y + at.height, at.width, 60),
        Rectangle(at.x + at.width, at.y, 40, at.height),
    };
    // The strips checked are 30 pixels above, 60 below and 40 to the right of the label.
    for (const Rectangle& area : around) {
        EXPECT_EQ(0, CountPixels(*screen, area, IsDark)) << testing::PrintToString(area);
    }
}

TEST_F(LabelTest, TextColourIsUsed)
{
    Label* pLabel = AddLabel(Rectangle(0, 0, 300, 60), "Red words");
    pLabel->SetTextColor(Color(220, 0, 0));
    pLabel->SetTextConfig(30, Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD);

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    const auto red = [](const Color& c) { return c.GetRed() > 180 && c.GetGreen() < 60 && c.GetBlue() < 60; };
    EXPECT_GT(CountPixels(*screen, pLabel->GetAbsoluteBounds(), red), 50);
    // No dark pixels at all, so the text is drawn only in the given red.
    EXPECT_EQ(0, CountPixels(*screen, pLabel->GetAbsoluteBounds(), IsDark));
}

// The height of the dark pixels a label's text leaves on the screen.
int InkHeight(Osp::Ui::Controls::ScreenProfile profile, int textSize)
{
    Osp::Ui::Controls::Frame frame;
    EXPECT_EQ(E_SUCCESS, frame.Construct(profile));
    Osp::Ui::Controls::Form* pForm = new Osp::Ui::Controls::Form();
    pForm->Construct("", false, false);
    frame.AddControl(*pForm);
    Label* pLabel = new Label();
    // "Hg" reaches both above and below the baseline, so its ink spans the full height of the
    // text.
    pLabel->Construct(Rectangle(0, 0, 200, 100), "Hg");
    pLabel->SetTextConfig(textSize, Osp::Ui::Controls::LABEL_TEXT_STYLE_NORMAL);
    pForm->AddControl(*pLabel);
    const std::unique_ptr<Bitmap> screen = Render(frame);
    // Starting with top at 100 and bottom at -1 means a label with no ink gives -100; dark rows 30
    // to 55 give 55 - 30 + 1 = 26.
    int top = 100;
    int bottom = -1;
    for (int y = 0; y < 100; ++y) {
        // Each 200 x 1 row of the label counts as inked if it has any dark pixel.
        if (CountPixels(*screen, Rectangle(0, y, 200, 1), IsDark) > 0) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    return bottom - top + 1;
}

TEST(LabelTextSizeTest, SizeZeroIsThePlatformDefaultOfTheScreen)
{
    const int high = InkHeight(Osp::Ui::Controls::SCREEN_PROFILE_HIGH, 0);
    const int low = InkHeight(Osp::Ui::Controls::SCREEN_PROFILE_LOW, 0);
    // Size 0 on the high profile must give ink more than half as tall again as on the low profile,
    // e.g. low 12 needs high above 18.
    EXPECT_GT(high, low * 3 / 2) << "high " << high << ", low " << low;
    // Size 0 must match size 24 on the high profile and size 14 on the low one.
    EXPECT_EQ(InkHeight(Osp::Ui::Controls::SCREEN_PROFILE_HIGH, 24), high);
    EXPECT_EQ(InkHeight(Osp::Ui::Controls::SCREEN_PROFILE_LOW, 14), low);
    EXPECT_GT(InkHeight(Osp::Ui::Controls::SCREEN_PROFILE_HIGH, 40), high);
}

}  // namespace
