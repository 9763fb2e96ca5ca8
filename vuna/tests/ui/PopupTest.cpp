#include "vuna/ui/controls/Popup.h"

#include <gtest/gtest.h>

#include <memory>

#include "ui/UiTestSupport.h"
#include "vuna/device/Screen.h"

using Osp::Graphics::Dimension;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Popup;
using VunaTest::CentreOf;
using VunaTest::RecordingActionListener;
using VunaTest::RecordingTouchListener;

namespace {

class PopupTest : public VunaTest::FormFixture {
protected:
    // A popup of that size with a "Close" button at closeBounds of its
    // client area, heard by m_actions.
    std::unique_ptr<Popup> MakePopup(const Dimension& size, const Rectangle& closeBounds)
    {
        std::unique_ptr<Popup> popup(new Popup());
        EXPECT_EQ(E_SUCCESS, popup->Construct(true, size));
        EXPECT_EQ(E_SUCCESS, popup->SetTitleText(L"Calculating Route..."));
        Button* pClose = new Button();
        EXPECT_EQ(E_SUCCESS, pClose->Construct(closeBounds, L"Close"));
        pClose->SetActionId(103);
        pClose->AddActionEventListener(m_actions);
        EXPECT_EQ(E_SUCCESS, popup->AddControl(*pClose));
        return popup;
    }

    RecordingActionListener m_actions;
};

TEST_F(PopupTest, ConstructionNeedsASizeAndATitleBarForItsTitle)
{
    Popup popup;
    EXPECT_EQ(E_INVALID_STATE, popup.SetTitleText(L"x"));
    EXPECT_EQ(E_INVALID_STATE, popup.Show());
    EXPECT_EQ(E_INVALID_ARG, popup.Construct(true, Dimension(0, 100)));
    EXPECT_EQ(E_SUCCESS, popup.Construct(false, Dimension(200, 100)));
    EXPECT_EQ(E_INVALID_STATE, popup.Construct(true, Dimension(200, 100)));
    EXPECT_EQ(E_INVALID_STATE, popup.SetTitleText(L"no title bar"));
    EXPECT_TRUE(popup.GetTitleText().IsEmpty());
}

// Shown in the middle of the screen on top of the form; its client area is
// below the title bar; its button acts, while touches beside it reach
// nothing beneath; the softkeys still reach the form.
TEST_F(PopupTest, ShowsCentredAndModalWithItsButtonActing)
{
    RecordingTouchListener formTouches;
    m_pForm->AddTouchEventListener(formTouches);
    std::unique_ptr<Popup> popup = MakePopup(Dimension(270, 200), Rectangle(140, 30, 100, 60));
    ASSERT_EQ(E_SUCCESS, popup->Show());
    ASSERT_EQ(1, m_frame.GetWindowCount());
    EXPECT_EQ(popup.get(), m_frame.GetWindow(0));
    EXPECT_EQ(Rectangle(105, 300, 270, 200), popup->GetBounds());
    EXPECT_EQ(60, popup->GetClientAreaBounds().y);
    EXPECT_TRUE(popup->IsModal());
    EXPECT_EQ(m_pForm, popup->GetOwnerForm());

    const Button& close = *static_cast<Button*>(popup->GetControl(0));
    EXPECT_EQ(Rectangle(105 + 140 + 2, 300 + 60 + 30, 100, 60), close.GetAbsoluteBounds());
    VunaDevice::Screen::Tap(m_frame, Point(50, 200));
    EXPECT_TRUE(formTouches.events.empty());
    VunaDevice::Screen::Tap(m_frame, CentreOf(close));
    ASSERT_EQ(1u, m_actions.actions.size());
    EXPECT_EQ(103, m_actions.actions[0].actionId);

    // Its owner may delete it from the button's own action.
    m_actions.after = [&](const Osp::Ui::Control&, int) { popup.reset(); };
    VunaDevice::Screen::Tap(m_frame, CentreOf(close));
    EXPECT_EQ(nullptr, popup);
    EXPECT_EQ(0, m_frame.GetWindowCount());
}

// The title and the button are painted over the form: the screen shows
// the popup's ground where the form's was.
TEST_F(PopupTest, PaintsOverTheForm)
{
    std::unique_ptr<Popup> popup = MakePopup(Dimension(270, 200), Rectangle(140, 30, 100, 60));
    const Osp::Graphics::Color before = VunaTest::PixelAt(*VunaTest::Render(m_frame), 120, 420);
    ASSERT_EQ(E_SUCCESS, popup->Show());
    const std::unique_ptr<Osp::Graphics::Bitmap> shown = VunaTest::Render(m_frame);
    EXPECT_NE(before, VunaTest::PixelAt(*shown, 120, 420));
    EXPECT_EQ(popup->GetBackgroundColor(), VunaTest::PixelAt(*shown, 120, 420));
    // The title bar is dark.
    EXPECT_LT(VunaTest::PixelAt(*shown, 110, 310).GetRed(), 0x60);
    popup->SetShowState(false);
    EXPECT_EQ(0, m_frame.GetWindowCount());
}

}  // namespace
