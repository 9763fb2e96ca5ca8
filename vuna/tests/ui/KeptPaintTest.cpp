// What the platform keeps from one paint to the next (laid-out texts, the
// pictures stretched over labels and buttons, the screen's pixels) never
// shows once what it was made of has changed: after each change the screen
// is the one a control set up afresh in the new state paints, with nothing
// kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PixelDifference.h"
#include "graphics/TextPainter.h"
#include "ui/UiTestSupport.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Dimension;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Label;
using VunaTest::DifferingPixels;
using VunaTest::PixelAt;
using VunaTest::Render;

namespace {

// A picture whose every pixel differs, half of them partly transparent,
// so that a stale or wrongly stretched copy shows.
std::unique_ptr<Bitmap> Gradient(int width, int height, std::uint32_t tint)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = x < width / 2 ? 0xFFu : 0x40u + static_cast<std::uint32_t>(y * 7 % 0x80);
            const std::uint32_t red = static_cast<std::uint32_t>(x * 255 / width);
            const std::uint32_t green = static_cast<std::uint32_t>(y * 255 / height);
            pixels.push_back(((alpha << 24) | (red << 16) | (green << 8) | 0x30u) ^ tint);
        }
    }
    std::unique_ptr<Bitmap> bitmap(new Bitmap());
    EXPECT_EQ(E_SUCCESS, bitmap->Construct(pixels.data(), Dimension(width, height),
                                           Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
    return bitmap;
}

class KeptPaintTest : public VunaTest::FormFixture {
protected:
    // The screen once control (set up, painted, then changed) has made way
    // for a fresh one made in the changed state, painted with nothing kept.
    template <typename ControlType>
    std::unique_ptr<Bitmap> RenderAfresh(ControlType*& pControl, const std::function<ControlType*()>& makeChanged)
    {
        EXPECT_EQ(E_SUCCESS, m_pForm->RemoveControl(*pControl));
        VunaTest::DrainEvents();
        Osp::Graphics::TextPainter::ForgetLayouts();
        pControl = makeChanged();
        return Render(m_frame);
    }
};

struct LabelChange {
    const char* what;
    std::function<void(Label&)> apply;
};

TEST_F(KeptPaintTest, ALabelChangedAfterItWasPaintedShowsAsAFreshOne)
{
    const std::unique_ptr<Bitmap> picture = Gradient(45, 17, 0);
    const std::unique_ptr<Bitmap> otherPicture = Gradient(45, 17, 0x00305000u);
    const Bitmap& shown = *picture;
    const Bitmap& other = *otherPicture;
    const auto setUp = [&shown](Label& label) {
        label.SetText("Reading Terminal Deli: fresh pretzels two blocks from City Hall");
        label.SetTextConfig(20, Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD);
        label.SetTextColor(Color(255, 255, 255));
        label.SetBackgroundColor(Color(20, 20, 20));
        EXPECT_EQ(E_SUCCESS, label.SetBackgroundBitmap(shown));
    };
    const LabelChange changes[] = {
        {"text", [](Label& l) { l.SetText("Second cup free at the corner caf\u00e9"); }},
        {"text size", [](Label& l) { l.SetTextConfig(26, Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD); }},
        {"text style", [](Label& l) { l.SetTextConfig(20, Osp::Ui::Controls::LABEL_TEXT_STYLE_ITALIC); }},
        {"alignment", [](Label& l) { l.SetTextHorizontalAlignment(Osp::Ui::Controls::ALIGNMENT_CENTER); }},
        {"text colour", [](Label& l) { l.SetTextColor(Color(250, 200, 0)); }},
        {"size", [](Label& l) { l.SetSize(220, 95); }},
        {"picture", [&other](Label& l) { EXPECT_EQ(E_SUCCESS, l.SetBackgroundBitmap(other)); }},
    };
    const Rectangle bounds(20, 100, 300, 70);
    for (const LabelChange& change : changes) {
        SCOPED_TRACE(change.what);
        Label* pLabel = AddLabel(bounds, "");
        setUp(*pLabel);
        const std::unique_ptr<Bitmap> before = Render(m_frame);
        change.apply(*pLabel);
        const std::unique_ptr<Bitmap> after = Render(m_frame);
        const std::unique_ptr<Bitmap> afresh = RenderAfresh<Label>(pLabel, [&] {
            Label* pFresh = AddLabel(bounds, "");
            setUp(*pFresh);
            change.apply(*pFresh);
            return pFresh;
        });
        ASSERT_TRUE(before && after && afresh);
        EXPECT_GT(DifferingPixels(*before, *after), 0u) << "the change shows";
        EXPECT_EQ(0u, DifferingPixels(*after, *afresh));
        EXPECT_EQ(E_SUCCESS, m_pForm->RemoveControl(*pLabel));
        VunaTest::DrainEvents();
    }
}

// The label's own copy: the caller changing its picture afterwards, or
// giving the same picture again, changes nothing on screen.
TEST_F(KeptPaintTest, ALabelShowsThePictureAsItWasGiven)
{
    const std::unique_ptr<Bitmap> picture = Gradient(30, 10, 0);
    Label* pLabel = AddLabel(Rectangle(10, 10, 200, 60), "");
    ASSERT_EQ(E_SUCCESS, pLabel->SetBackgroundBitmap(*picture));
    const std::unique_ptr<Bitmap> before = Render(m_frame);

    for (int x = 0; x < 30; ++x) {
        ASSERT_EQ(E_SUCCESS, picture->SetPixel(x, 5, Color(255, 0, 255)));
    }
    EXPECT_EQ(0u, DifferingPixels(*before, *Render(m_frame)));
    ASSERT_EQ(E_SUCCESS, pLabel->SetBackgroundBitmap(*picture));
    EXPECT_GT(DifferingPixels(*before, *Render(m_frame)), 0u) << "given again, the changed picture shows";

    const std::unique_ptr<Bitmap> given = Render(m_frame);
    ASSERT_EQ(E_SUCCESS, pLabel->SetBackgroundBitmap(*pLabel->GetBackgroundBitmap()));
    EXPECT_EQ(0u, DifferingPixels(*given, *Render(m_frame)));
}

TEST_F(KeptPaintTest, AButtonShowsTheFaceOfItsStateAndSize)
{
    const std::unique_ptr<Bitmap> normal = Gradient(131, 59, 0);
    const std::unique_ptr<Bitmap> pressed = Gradient(131, 59, 0x00500050u);
    const std::unique_ptr<Bitmap> replaced = Gradient(131, 59, 0x00005050u);
    const Bitmap& normalFace = *normal;
    const Bitmap& pressedFace = *pressed;
    const Rectangle bounds(300, 500, 150, 70);
    const auto make = [&](const Rectangle& at) {
        Button* pButton = AddButton(at, "Visit", 7);
        EXPECT_EQ(E_SUCCESS, pButton->SetNormalBackgroundBitmap(normalFace));
        EXPECT_EQ(E_SUCCESS, pButton->SetPressedBackgroundBitmap(pressedFace));
        return pButton;
    };

    Button* pButton = make(bounds);
    const std::unique_ptr<Bitmap> up = Render(m_frame);
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_PRESSED, OnScreen(*pButton, 10, 10));
    const std::unique_ptr<Bitmap> down = Render(m_frame);
    EXPECT_GT(DifferingPixels(*up, *down), 0u) << "the pressed face shows";
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_RELEASED, OnScreen(*pButton, 10, 10));
    EXPECT_EQ(0u, DifferingPixels(*up, *Render(m_frame))) << "the normal face again";

    pButton->SetSize(110, 50);
    const std::unique_ptr<Bitmap> smaller = Render(m_frame);
    const std::unique_ptr<Bitmap> smallerAfresh =
        RenderAfresh<Button>(pButton, [&] { return make(Rectangle(bounds.x, bounds.y, 110, 50)); });
    EXPECT_EQ(0u, DifferingPixels(*smaller, *smallerAfresh));

    ASSERT_EQ(E_SUCCESS, pButton->SetNormalBackgroundBitmap(*replaced));
    const std::unique_ptr<Bitmap> newFace = Render(m_frame);
    const Bitmap& replacedFace = *replaced;
    const std::unique_ptr<Bitmap> newFaceAfresh = RenderAfresh<Button>(pButton, [&] {
        Button* pFresh = make(Rectangle(bounds.x, bounds.y, 110, 50));
        EXPECT_EQ(E_SUCCESS, pFresh->SetNormalBackgroundBitmap(replacedFace));
        return pFresh;
    });
    EXPECT_GT(DifferingPixels(*smaller, *newFace), 0u);
    EXPECT_EQ(0u, DifferingPixels(*newFace, *newFaceAfresh));
}

// The screen's pixels are kept between frames: nothing of the last frame
// stays where the new one shows something else, through turns of the
// device and forms that let the empty screen show.
TEST_F(KeptPaintTest, EachFrameIsPaintedWhole)
{
    Label* pLabel = AddLabel(Rectangle(20, 20, 300, 80), "An ad");
    pLabel->SetBackgroundColor(Color(70, 95, 119));
    m_pForm->SetBackgroundColor(Color(10, 160, 10));
    const std::unique_ptr<Bitmap> portrait = Render(m_frame);
    ASSERT_NE(nullptr, portrait);
    EXPECT_EQ(Color(10, 160, 10), PixelAt(*portrait, 400, 300));

    VunaDevice::Screen::Turn(m_frame, Osp::Ui::ORIENTATION_LANDSCAPE);
    const std::unique_ptr<Bitmap> landscape = Render(m_frame);
    ASSERT_NE(nullptr, landscape);
    EXPECT_EQ(Dimension(800, 480), landscape->GetSize());
    VunaDevice::Screen::Turn(m_frame, Osp::Ui::ORIENTATION_PORTRAIT);
    EXPECT_EQ(0u, DifferingPixels(*portrait, *Render(m_frame)));

    // A form without a background of its own lets the empty screen show.
    m_pForm->SetBackgroundColor(Color(0, 0, 0, 0));
    const std::unique_ptr<Bitmap> seeThrough = Render(m_frame);
    EXPECT_EQ(Color(0x10, 0x10, 0x10), PixelAt(*seeThrough, 400, 300));
    EXPECT_EQ(Color(70, 95, 119), PixelAt(*seeThrough, 30, 100));

    // A screenshot held by its taker keeps its pixels.
    const std::unique_ptr<Bitmap> held = Render(m_frame);
    pLabel->SetBackgroundColor(Color(200, 0, 0));
    const std::unique_ptr<Bitmap> next = Render(m_frame);
    EXPECT_EQ(Color(70, 95, 119), PixelAt(*held, 30, 100));
    EXPECT_EQ(Color(200, 0, 0), PixelAt(*next, 30, 100));
}

}  // namespace
