/*
 * Tests how windows stack above a frame's form. TestWindow is a Window whose outside-touch rule,
 * the keys it takes, its form ownership and its bounds are all set by the test. WindowStackTest
 * covers the whole client area with a recording label, so any touch that reaches the form shows up
 * in m_formTouches. MakeWindow gives each window a button with action 103 that reports to
 * m_windowActions. The tests own their windows through unique_ptr, act through the frame's Tap and
 * key presses, then check its window list, hit testing, key routing, rendered pixels and closing
 * on form changes.
 */
#include "vuna/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "ui/UiTestSupport.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Panel.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::BarKey;
using Osp::Ui::Control;
using Osp::Ui::Window;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::SOFTKEY_0;
using Osp::Ui::Controls::SOFTKEY_1;
using VunaTest::CentreOf;
using VunaTest::PixelAt;
using VunaTest::RecordingActionListener;
using VunaTest::RecordingTouchListener;
using VunaTest::Render;

namespace {

// Every TestWindow uses this as its background, and the render test compares pixels inside a
// window against it exactly.
const Color WINDOW_RED(200, 30, 30);

// A window of the kind a test asks for: where it lies, what touches outside
// it do, which keys it takes, and whether it belongs to a form.
class TestWindow : public Window {
public:
    // m_bounds is not applied here but in LayOut, so the window takes its place when the frame
    // lays it out.
    TestWindow(const Rectangle& bounds, OutsideTouch outside) : m_bounds(bounds), m_outside(outside)
    {
        SetBackgroundColor(WINDOW_RED);
    }

    OutsideTouch GetOutsideTouch() const override { return m_outside; }
    bool BelongsToForm() const override { return belongsToForm; }
    // Every key asked is recorded, and whether it is taken is decided before the hook runs,
    // because the hook may destroy this window.
    bool HandleBarKey(BarKey key) override
    {
        keysSeen.push_back(key);
        const bool taken = takes.count(key) > 0;
        // The reaction may delete this window: nothing of it is used afterwards.
        const std::function<void(BarKey)> reaction = onKey;
        if (reaction) {
            reaction(key);
        }
        return taken;
    }
    // Ignores the area it is offered and always takes the bounds given at construction.
    void LayOut(const Rectangle&) override { SetBounds(m_bounds); }

    // Keys for which HandleBarKey returns true; any other key is left to the windows below or to
    // the form.
    std::set<BarKey> takes;
    bool belongsToForm = false;
    std::vector<BarKey> keysSeen;
    std::function<void(BarKey)> onKey;

private:
    Rectangle m_bounds;
    OutsideTouch m_outside;
};

// A form whose client area is covered by a label that records its touches,
// with softkeys and an option key whose actions are recorded too.
class WindowStackTest : public VunaTest::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // Distinct ids 100, 101 and 102 let m_keys tell which key reached the form.
        m_pForm->SetSoftkeyActionId(SOFTKEY_0, 100);
        m_pForm->SetSoftkeyActionId(SOFTKEY_1, 101);
        m_pForm->SetOptionkeyActionId(102);
        m_pForm->AddSoftkeyActionListener(SOFTKEY_0, m_keys);
        m_pForm->AddSoftkeyActionListener(SOFTKEY_1, m_keys);
        m_pForm->AddOptionkeyActionListener(m_keys);
        const Rectangle client = m_pForm->GetClientAreaBounds();
        // The label fills the client area in form coordinates with no text, so a tap on the client
        // area that no window takes lands on it.
        m_pBackground = AddLabel(Rectangle(0, 0, client.width, client.height), "");
        m_pBackground->AddTouchEventListener(m_formTouches);
    }

    // A popup-like window in the middle of the screen with a button.
    std::unique_ptr<TestWindow> MakeWindow(Window::OutsideTouch outside,
                                           const Rectangle& bounds = Rectangle(90, 250, 300, 200))
    {
        // The default bounds (90, 250, 300, 200) are in screen coordinates; the button sits 50
        // pixels in from the window's top-left corner.
        std::unique_ptr<TestWindow> window(new TestWindow(bounds, outside));
        Button* pButton = new Button();
        pButton->Construct(Rectangle(50, 50, 200, 80), "Close");
        pButton->SetActionId(103);
        pButton->AddActionEventListener(m_windowActions);
        window->AddControl(*pButton);
        return window;
    }
    // A point of the form's client area outside any window of MakeWindow.
    Point OutsideWindows() const { return Point(40, m_pForm->GetClientAreaBounds().y + 40); }

    // Owned by the form once AddLabel has added it.
    Label* m_pBackground = nullptr;
    RecordingTouchListener m_formTouches;
    RecordingActionListener m_keys;
    RecordingActionListener m_windowActions;
};

TEST_F(WindowStackTest, AModalWindowTakesTouchesAndBlocksTheFormUntilItCloses)
{
    std::unique_ptr<TestWindow> popup = MakeWindow(Window::OutsideTouch::Blocked);
    ASSERT_EQ(E_SUCCESS, popup->Show());
    ASSERT_EQ(1, m_frame.GetWindowCount());
    EXPECT_EQ(popup.get(), m_frame.GetWindow(0));
    EXPECT_TRUE(popup->IsShowing());
    const Control* pButton = popup->GetControl(0);
    EXPECT_TRUE(pButton->IsVisible());

    // With the window at its default bounds, the button spans (140, 300, 200, 80) and its centre
    // is (240, 340).
    m_frame.Tap(CentreOf(*pButton));
    ASSERT_EQ(1u, m_windowActions.actions.size());
    EXPECT_EQ(103, m_windowActions.actions[0].actionId);
    EXPECT_EQ(pButton, m_frame.GetControlAt(CentreOf(*pButton)));

    m_frame.Tap(OutsideWindows());
    EXPECT_TRUE(m_formTouches.events.empty()) << "the form beneath is blocked";
    // Where a modal window blocks, hit testing finds no control at all.
    EXPECT_EQ(nullptr, m_frame.GetControlAt(OutsideWindows()));
    EXPECT_TRUE(popup->IsShowing()) << "a modal window stays";

    ASSERT_EQ(E_SUCCESS, popup->SetShowState(false));
    EXPECT_EQ(0, m_frame.GetWindowCount());
    EXPECT_FALSE(pButton->IsVisible());
    m_frame.Tap(OutsideWindows());
    // The test expects one tap to leave two touch records on the label.
    EXPECT_EQ(2u, m_formTouches.events.size()) << "closed, it gives the touches back";

    // Shown again and then deleted by its owner: the same.
    popup->Show();
    // Deleting a window while it is showing is expected to take it off the frame's stack as well.
    popup.reset();
    EXPECT_EQ(0, m_frame.GetWindowCount());
    m_frame.Tap(OutsideWindows());
    EXPECT_EQ(4u, m_formTouches.events.size());
}

TEST_F(WindowStackTest, EachKindOfWindowTreatsTouchesOutsideItAsItSays)
{
    const struct {
        const char* what;
        Window::OutsideTouch outside;
        bool formHears;
        bool staysShown;
    } cases[] = {
        {"goes beneath", Window::OutsideTouch::GoesBeneath, true, true},
        {"blocked", Window::OutsideTouch::Blocked, false, true},
        {"closes the window", Window::OutsideTouch::ClosesWindow, false, false},
    };
    // Each case makes a fresh window that is destroyed at the end of its iteration, so the cases
    // do not stack on one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_formTouches.events.clear();
        std::unique_ptr<TestWindow> window = MakeWindow(c.outside);
        window->Show();
        m_frame.Tap(OutsideWindows());
        EXPECT_EQ(c.formHears, !m_formTouches.events.empty());
        EXPECT_EQ(c.staysShown, window->IsShowing());
        // Inside, the window always takes the touch.
        window->Show();
        m_formTouches.events.clear();
        // (100, 260) lies inside the default window, which spans x 90 to 389 and y 250 to 449.
        m_frame.Tap(Point(100, 260));
        EXPECT_TRUE(m_formTouches.events.empty());
    }
}

TEST_F(WindowStackTest, TheWindowShownLastIsOnTopUntilAnotherComesUp)
{
    std::unique_ptr<TestWindow> lower = MakeWindow(Window::OutsideTouch::GoesBeneath);
    // The upper window spans (190..389, 300..499), so (250, 350) lies in both windows.
    std::unique_ptr<TestWindow> upper = MakeWindow(Window::OutsideTouch::GoesBeneath, Rectangle(190, 300, 200, 200));
    lower->Show();
    upper->Show();
    const Point overlap(250, 350);
    // GetRoot of the control that was hit identifies the window that received the touch.
    EXPECT_EQ(upper.get(), &m_frame.GetControlAt(overlap)->GetRoot());
    EXPECT_EQ(upper.get(), m_frame.GetWindow(1));

    // Showing the lower one again brings it to the top; the stack keeps one entry each.
    lower->Show();
    EXPECT_EQ(2, m_frame.GetWindowCount());
    EXPECT_EQ(lower.get(), m_frame.GetWindow(1));
    EXPECT_EQ(lower.get(), &m_frame.GetControlAt(overlap)->GetRoot());
}

TEST_F(WindowStackTest, KeysGoToTheTopmostWindowThatTakesThemThenToTheForm)
{
    // Only the lower window is modal and only it takes Softkey0; the upper one takes nothing but
    // still records every key it is asked about.
    std::unique_ptr<TestWindow> lower = MakeWindow(Window::OutsideTouch::Blocked);
    std::unique_ptr<TestWindow> upper = MakeWindow(Window::OutsideTouch::GoesBeneath);
    lower->takes = {BarKey::Softkey0};
    lower->Show();
    upper->Show();

    m_frame.PressSoftkey(SOFTKEY_0);
    EXPECT_EQ((std::vector<BarKey>{BarKey::Softkey0}), upper->keysSeen) << "asked first, takes nothing";
    EXPECT_EQ((std::vector<BarKey>{BarKey::Softkey0}), lower->keysSeen);
    EXPECT_TRUE(m_keys.actions.empty()) << "taken by the lower window";

    // Keys no window takes reach the form, modal window or not, pressed or
    // tapped on the softkey bar.
    const int barY = m_frame.GetCanvasBounds().height - 20;
    m_frame.PressSoftkey(SOFTKEY_1);
    m_frame.PressOptionkey();
    // A tap near the right end of the softkey bar is expected to act as SOFTKEY_1, which gives the
    // second 101.
    m_frame.Tap(Point(m_frame.GetCanvasBounds().width - 20, barY));
    std::vector<int> ids;
    for (const VunaTest::ActionRecord& action : m_keys.actions) {
        ids.push_back(action.actionId);
        EXPECT_EQ(m_pForm, action.pSource);
    }
    EXPECT_EQ((std::vector<int>{101, 102, 101}), ids);

    // A window that closes (or is deleted) when it takes a key is not asked again.
    upper->onKey = [&upper](BarKey) { upper.reset(); };
    // Taken before the press so the count afterwards shows the lower window was still asked after
    // the upper one was destroyed inside its own call.
    const std::size_t heardBefore = lower->keysSeen.size();
    m_frame.PressSoftkey(SOFTKEY_0);
    EXPECT_EQ(nullptr, upper);
    EXPECT_EQ(heardBefore + 1, lower->keysSeen.size()) << "the key goes on down the stack";
}

TEST_F(WindowStackTest, WindowsArePaintedAboveTheFormAndAModalOneDimsIt)
{
    const Point inside(100, 260);
    const Point outside = OutsideWindows();
    // The form's colour at the outside point is read before any window exists, as the baseline for
    // both cases.
    const Color form = PixelAt(*Render(m_frame), outside.x, outside.y);
    const struct {
        const char* what;
        Window::OutsideTouch outside;
        bool dims;
    } cases[] = {
        {"modal", Window::OutsideTouch::Blocked, true},
        {"not modal", Window::OutsideTouch::GoesBeneath, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestWindow> window = MakeWindow(c.outside);
        window->Show();
        const std::unique_ptr<Bitmap> screen = Render(m_frame);
        EXPECT_EQ(WINDOW_RED, PixelAt(*screen, inside.x, inside.y));
        const Color beneath = PixelAt(*screen, outside.x, outside.y);
        if (c.dims) {
            // Dimming must lower red by more than 50 from the baseline.
            EXPECT_LT(beneath.GetRed(), form.GetRed() - 50);
        } else {
            EXPECT_EQ(form, beneath);
        }
    }
    // By now every window has been destroyed, so the inside point shows the form's colour again.
    EXPECT_EQ(form, PixelAt(*Render(m_frame), inside.x, inside.y)) << "gone with its window";
}

TEST_F(WindowStackTest, AWindowOfAFormClosesWhenAnotherFormBecomesCurrent)
{
    // After AddControl the frame owns pOther.
    Form* pOther = new Form();
    pOther->Construct("Other", true, false);
    m_frame.AddControl(*pOther);
    std::unique_ptr<TestWindow> menu = MakeWindow(Window::OutsideTouch::ClosesWindow);
    std::unique_ptr<TestWindow> popup = MakeWindow(Window::OutsideTouch::Blocked);
    menu->belongsToForm = true;
    menu->Show();
    popup->Show();
    // Only the window that says it belongs to a form gets an owner, namely the form that was
    // current when it was shown.
    EXPECT_EQ(m_pForm, menu->GetOwnerForm());
    EXPECT_EQ(nullptr, popup->GetOwnerForm());

    // Setting the form that is already current counts as no change of form.
    m_frame.SetCurrentForm(*m_pForm);
    EXPECT_TRUE(menu->IsShowing()) << "the same form again";
    m_frame.SetCurrentForm(*pOther);
    EXPECT_FALSE(menu->IsShowing());
    EXPECT_TRUE(popup->IsShowing()) << "a window of the app stays";

    // Removing the menu's form, which is current, closes it as well.
    m_frame.SetCurrentForm(*m_pForm);
    menu->Show();
    // m_pForm is current here, and removing it is expected to make pOther current and to close the
    // menu.
    m_frame.RemoveControl(*m_pForm);
    EXPECT_FALSE(menu->IsShowing());
    EXPECT_EQ(pOther, m_frame.GetCurrentForm());
}

TEST(WindowDeviceTest, WindowsShowOnTheFrameConstructedLastThatStillExists)
{
    // Runs pending events first, so deferred work from earlier tests has run before the test
    // expects that no frame exists.
    VunaTest::DrainEvents();
    std::unique_ptr<TestWindow> window(new TestWindow(Rectangle(0, 0, 10, 10), Window::OutsideTouch::Blocked));
    EXPECT_EQ(E_INVALID_STATE, window->Show()) << "no frame, no screen";
    EXPECT_FALSE(window->IsShowing());

    Frame older;
    older.Construct();
    {
        Frame newer;
        newer.Construct(Osp::Ui::Controls::SCREEN_PROFILE_LOW);
        ASSERT_EQ(E_SUCCESS, window->Show());
        // Of two living frames, the one constructed later is chosen.
        EXPECT_EQ(&newer, window->GetShowingFrame());
        EXPECT_EQ(&newer, window->FindFrame());
    }
    EXPECT_FALSE(window->IsShowing()) << "its frame went away";
    ASSERT_EQ(E_SUCCESS, window->Show());
    // Once the newer frame is destroyed, the window falls back to the older one.
    EXPECT_EQ(&older, window->GetShowingFrame());

    // A control cannot hold a window: windows are shown, not added.
    Osp::Ui::Controls::Panel panel;
    panel.Construct(Rectangle(0, 0, 10, 10));
    std::unique_ptr<TestWindow> stray(new TestWindow(Rectangle(0, 0, 10, 10), Window::OutsideTouch::Blocked));
    // A window is refused as a child even by a plain panel.
    EXPECT_EQ(E_INVALID_ARG, panel.AddControl(*stray));
}

}  // namespace
