/*
 * Tests Button through a form on a frame built by FormFixture. Touches sent through
 * VunaDevice::Screen drive the button, and RecordingActionListener and RecordingTouchListener
 * record what it raises. The fixture adds a 160 by 60 button at (100, 100) with action id 101 and
 * registers m_listener. The tests cover when an action fires, the order of touch and action
 * callbacks, listener changes made during delivery, removal of the button from its own callback,
 * and how its faces are drawn.
 */
#include "vuna/ui/controls/Button.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/UiTestSupport.h"
#include "vuna/device/Screen.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Button;
using VunaTest::CountPixels;
using VunaTest::IsDark;
using VunaTest::PixelAt;
using VunaTest::RecordingActionListener;
using VunaTest::Render;

namespace {

class ButtonTest : public VunaTest::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_pButton = AddButton(Rectangle(100, 100, 160, 60), "Go", 101);
        m_pButton->AddActionEventListener(m_listener);
    }

    Button* m_pButton = nullptr;
    RecordingActionListener m_listener;
};

TEST_F(ButtonTest, RaisesItsActionWhenPressedAndReleasedInside)
{
    // Points are in the button's own coordinates and are turned into screen points by OnScreen.
    // With a width of 160, x = 160 lies one pixel past the right edge, so a release there counts
    // as outside.
    const struct {
        const char* what;
        Point press;  // in the button's coordinates
        Point release;
        bool enabled;
        std::size_t actions;
    } cases[] = {
        {"tap in the middle", Point(80, 30), Point(80, 30), true, 1},
        {"moved within", Point(5, 5), Point(150, 50), true, 1},
        {"released outside", Point(80, 30), Point(170, 30), true, 0},
        {"released just past the edge", Point(80, 30), Point(160, 30), true, 0},
        {"disabled", Point(80, 30), Point(80, 30), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same button and listener, so the recorded actions are cleared and
        // the enabled state is set again before each one.
        m_listener.actions.clear();
        m_pButton->SetEnabled(c.enabled);
        VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_PRESSED, OnScreen(*m_pButton, c.press.x, c.press.y));
        VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_RELEASED, OnScreen(*m_pButton, c.release.x, c.release.y));
        ASSERT_EQ(c.actions, m_listener.actions.size());
        if (c.actions > 0) {
            EXPECT_EQ(m_pButton, m_listener.actions[0].pSource);
            EXPECT_EQ(101, m_listener.actions[0].actionId);
        }
        // Whatever the outcome, the release ends the pressed state, for the disabled button too.
        EXPECT_FALSE(m_pButton->IsPressed());
    }
}

TEST_F(ButtonTest, TouchListenersSeeTheReleaseBeforeTheAction)
{
    std::string order;
    VunaTest::RecordingTouchListener touches;
    touches.after = [&order](const VunaTest::TouchRecord& record) {
        order += record.status == Osp::Ui::TOUCH_RELEASED ? "release " : "press ";
    };
    m_listener.after = [&order](const Control&, int) { order += "action"; };
    m_pButton->AddTouchEventListener(touches);

    // Tap sends a press and then a release at one point, as the expected order shows.
    VunaDevice::Screen::Tap(m_frame, OnScreen(*m_pButton, 10, 10));
    EXPECT_EQ("press release action", order);
}

TEST_F(ButtonTest, EachListenerHearsOnceAndListenersMayUnregisterOthers)
{
    RecordingActionListener second;
    RecordingActionListener third;
    m_pButton->AddActionEventListener(m_listener);  // again: still once
    m_pButton->AddActionEventListener(second);
    m_pButton->AddActionEventListener(third);
    // second is registered before third, and it removes third while the action is being delivered.
    // third must therefore not be called for this tap.
    second.after = [this, &third](const Control&, int) { m_pButton->RemoveActionEventListener(third); };

    VunaDevice::Screen::Tap(m_frame, OnScreen(*m_pButton, 10, 10));
    EXPECT_EQ(1u, m_listener.actions.size());
    EXPECT_EQ(1u, second.actions.size());
    // Because third was removed during delivery, removing it again finds nothing.
    EXPECT_EQ(0u, third.actions.size());
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_pButton->RemoveActionEventListener(third));
}

TEST_F(ButtonTest, ListenerMayRemoveTheButtonItIsCalledFor)
{
    // The callback removes the button from its form while the button's own action is still being
    // delivered. Removing a control from its container also deletes it, as ContainerTest shows.
    m_listener.after = [this](const Control& source, int) { m_pForm->RemoveControl(const_cast<Control&>(source)); };
    VunaDevice::Screen::Tap(m_frame, OnScreen(*m_pButton, 10, 10));
    EXPECT_EQ(1u, m_listener.actions.size());
    EXPECT_EQ(0, m_pForm->GetControlCount());
    // The next touch there reaches nothing (and nothing freed is used).
    VunaDevice::Screen::Tap(m_frame, Point(110, 110 + m_pForm->GetClientAreaBounds().y));
    EXPECT_EQ(1u, m_listener.actions.size());
}

TEST_F(ButtonTest, ShowsItsOwnCopiesOfTheFacesPressedWhilePressed)
{
    {
        // Both bitmaps are destroyed at the end of this block, before anything is drawn. The
        // colours on screen must therefore come from copies that the button keeps.
        std::unique_ptr<Bitmap> normal = VunaTest::SolidBitmap(0xFF0000C0, 4, 4);
        std::unique_ptr<Bitmap> pressed = VunaTest::SolidBitmap(0xFFC00000, 4, 4);
        ASSERT_EQ(E_SUCCESS, m_pButton->SetNormalBackgroundBitmap(*normal));
        ASSERT_EQ(E_SUCCESS, m_pButton->SetPressedBackgroundBitmap(*pressed));
    }
    m_pButton->SetText("");
    const Point corner = OnScreen(*m_pButton, 2, 2);

    EXPECT_EQ(Color(0, 0, 0xC0), PixelAt(*Render(m_frame), corner.x, corner.y));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_PRESSED, corner);
    EXPECT_TRUE(m_pButton->IsPressed());
    EXPECT_EQ(Color(0xC0, 0, 0), PixelAt(*Render(m_frame), corner.x, corner.y));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_RELEASED, corner);
    EXPECT_EQ(Color(0, 0, 0xC0), PixelAt(*Render(m_frame), corner.x, corner.y));
}

TEST_F(ButtonTest, WithoutFacesItIsAGreyButtonWithItsText)
{
    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    const Rectangle at = m_pButton->GetAbsoluteBounds();
    const auto grey = [](const Color& c) {
        // Here "grey" means a red component between 150 and 240, with blue within 20 of red. Green
        // is not checked.
        return c.GetRed() > 150 && c.GetRed() < 240 && std::abs(c.GetRed() - c.GetBlue()) < 20;
    };
    // More than half of the button's area must be grey: for 160 by 60, that is more than 4800
    // pixels.
    EXPECT_GT(CountPixels(*screen, at, grey), at.width * at.height / 2);
    EXPECT_GT(CountPixels(*screen, at, IsDark), 20) << "the text";
    // The face is the button's: the form around it stays white.
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, at.x - 2, at.y + 30));
}

}  // namespace
