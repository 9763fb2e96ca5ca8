/*
 * Exercises the Frame control through a fixture that constructs a high-profile frame and builds
 * ProbeForm pages whose logs count initialization, termination, drawing and deletion. The
 * VunaDevice::Screen helpers deliver taps, touches, key presses and turns to the frame. Results
 * are read back through recording listeners, GetCurrentForm and rendered bitmaps. Several tests
 * rely on an order the frame keeps: a removed form is terminated at once but deleted only when
 * pending events are drained, so DrainEvents must run before the destroyed counters are checked.
 * ScreenHeight is a device setting shared by the whole process, and the screen test resets it when
 * done.
 */
#include "vuna/ui/controls/Frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/UiTestSupport.h"
#include "vuna/device/DeviceSettings.h"
#include "vuna/device/Screen.h"
#include "vuna/media/Image.h"
#include "vuna/ui/controls/Panel.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::TouchStatus;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::Panel;
using Osp::Ui::Controls::SOFTKEY_0;
using Osp::Ui::Controls::SOFTKEY_1;
using VunaTest::PixelAt;
using VunaTest::ProbeForm;
using VunaTest::RecordingActionListener;
using VunaTest::RecordingOrientationListener;
using VunaTest::RecordingTouchListener;
using VunaTest::Render;

namespace {

// Each test gets a fresh frame with the high screen profile, so a form fills 480 by 800 pixels
// until the screen turns.
class FrameTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(E_SUCCESS, m_frame.Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH)); }
    // Runs pending events so that forms removed during a test are deleted while the logs they
    // write to still exist.
    void TearDown() override { VunaTest::DrainEvents(); }

    // Creates a ProbeForm writing to the given log and gives it softkey action ids 100 and 106 and
    // option key id 107, which the softkey test expects back. It then hands the form to the frame,
    // which owns it from then on. A failing init value, as E_FAILURE in another test, makes the
    // frame's AddControl return that failure.
    ProbeForm* AddForm(ProbeForm::Log& log, const char* title = "Form", result init = E_SUCCESS)
    {
        ProbeForm* pForm = new ProbeForm(log, init);
        EXPECT_EQ(E_SUCCESS, pForm->Construct(title, true, true));
        pForm->SetSoftkeyText(SOFTKEY_0, "Back");
        pForm->SetSoftkeyActionId(SOFTKEY_0, 100);
        pForm->SetSoftkeyText(SOFTKEY_1, "Next");
        pForm->SetSoftkeyActionId(SOFTKEY_1, 106);
        pForm->SetOptionkeyActionId(107);
        m_frame.AddControl(*pForm);
        return pForm;
    }
    // Builds a label with empty text under the given parent. Its bounds are in the parent's client
    // coordinates, as the touch test's expected local points show.
    static Label* AddLabel(Osp::Ui::Container& parent, const Rectangle& bounds, const char* name)
    {
        Label* pLabel = new Label();
        pLabel->Construct(bounds, "");
        pLabel->SetName(name);
        parent.AddControl(*pLabel);
        return pLabel;
    }
    // A point of the form's client area, on the screen.
    static Point InClient(const Form& form, int x, int y)
    {
        const Rectangle client = form.GetClientAreaBounds();
        return Point(client.x + x, client.y + y);
    }

    // The logs are declared before the frame so that, since members are destroyed in reverse
    // order, the frame and the forms it deletes go first while the logs are still alive.
    ProbeForm::Log m_first;
    ProbeForm::Log m_second;
    Frame m_frame;
};

// The first form added becomes current. The second only gets the frame and full-screen bounds.
// Each form is initialized exactly once, when it is added.
TEST_F(FrameTest, OwnsItsFormsAndShowsTheFirstAdded)
{
    ProbeForm* pFirst = AddForm(m_first, "First");
    ProbeForm* pSecond = AddForm(m_second, "Second");
    EXPECT_EQ(1, m_first.initialized);
    EXPECT_EQ(1, m_second.initialized);
    EXPECT_EQ(pFirst, m_frame.GetCurrentForm());
    EXPECT_EQ(&m_frame, pSecond->GetFrame());
    EXPECT_EQ(Rectangle(0, 0, 480, 800), pSecond->GetBounds());

    ASSERT_EQ(E_SUCCESS, m_frame.SetCurrentForm(*pSecond));
    EXPECT_EQ(pSecond, m_frame.GetCurrentForm());

    // This form was never added to the frame, so both lookups fail with E_OBJ_NOT_FOUND. Adding a
    // form that is already on the frame gives E_INVALID_ARG.
    Form stranger;
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_frame.SetCurrentForm(stranger));
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_frame.RemoveControl(stranger));
    EXPECT_EQ(E_INVALID_ARG, m_frame.AddControl(*pFirst)) << "already on the frame";

    // A frame whose Construct was never called refuses controls and reports empty canvas bounds.
    Frame unbuilt;
    EXPECT_EQ(E_INVALID_STATE, unbuilt.AddControl(stranger));
    EXPECT_EQ(Rectangle(), unbuilt.GetCanvasBounds());
}

// The profile follows the ScreenHeight device setting. Heights up to 450 give the low profile and
// 240 by 400 pixels; anything above gives the high profile and 480 by 800. For example, 450 stays
// low while 451 switches to high. A value that is not a number, or no value at all, also gives the
// high profile.
TEST(FrameScreenTest, FrameWithoutAProfileTakesTheDevicesScreen)
{
    struct Case {
        const wchar_t* screenHeight;  // null: the device has no such value
        Osp::Ui::Controls::ScreenProfile profile;
        Rectangle bounds;
    };
    const Case cases[] = {
        {L"400", Osp::Ui::Controls::SCREEN_PROFILE_LOW, Rectangle(0, 0, 240, 400)},
        {L"450", Osp::Ui::Controls::SCREEN_PROFILE_LOW, Rectangle(0, 0, 240, 400)},
        {L"451", Osp::Ui::Controls::SCREEN_PROFILE_HIGH, Rectangle(0, 0, 480, 800)},
        {L"800", Osp::Ui::Controls::SCREEN_PROFILE_HIGH, Rectangle(0, 0, 480, 800)},
        {L"tall", Osp::Ui::Controls::SCREEN_PROFILE_HIGH, Rectangle(0, 0, 480, 800)},
        {nullptr, Osp::Ui::Controls::SCREEN_PROFILE_HIGH, Rectangle(0, 0, 480, 800)},
    };
    for (const Case& c : cases) {
        if (c.screenHeight != nullptr) {
            VunaDevice::DeviceSettings::SetValue(L"ScreenHeight", c.screenHeight);
        } else {
            VunaDevice::DeviceSettings::RemoveValue(L"ScreenHeight");
        }
        Frame frame;
        ASSERT_EQ(E_SUCCESS, frame.Construct());
        EXPECT_EQ(c.profile, frame.GetScreenProfile())
            << "ScreenHeight " << (c.screenHeight != nullptr ? c.screenHeight : L"missing");
        EXPECT_EQ(c.bounds, frame.GetCanvasBounds());
        // A second Construct on the same frame is rejected.
        EXPECT_EQ(E_INVALID_STATE, frame.Construct());
    }
    // Removing the setting keeps later tests on the high profile that a missing value gives.
    VunaDevice::DeviceSettings::RemoveValue(L"ScreenHeight");
}

// Each form on a frame that goes out of scope is terminated and deleted exactly once, with no
// event drain needed.
TEST_F(FrameTest, DeletingTheFrameTerminatesAndDeletesItsForms)
{
    {
        Frame frame;
        frame.Construct();
        frame.AddControl(*new ProbeForm(m_first));
        frame.AddControl(*new ProbeForm(m_second));
    }
    EXPECT_EQ(1, m_first.terminated);
    EXPECT_EQ(1, m_first.destroyed);
    EXPECT_EQ(1, m_second.terminated);
    EXPECT_EQ(1, m_second.destroyed);
}

TEST_F(FrameTest, FormThatFailsToInitializeStaysOnTheFrameUntilRemoved)
{
    // Built directly rather than through AddForm so that the failing AddControl result can be
    // checked.
    ProbeForm* pBad = new ProbeForm(m_first, E_FAILURE);
    pBad->Construct("Bad", false, false);
    // The failed form is not made current, but it still counts as a child of the frame.
    EXPECT_EQ(E_FAILURE, m_frame.AddControl(*pBad));
    EXPECT_EQ(nullptr, m_frame.GetCurrentForm());
    EXPECT_EQ(1, m_frame.GetControlCount());

    // A later good form becomes current, since no form was current yet.
    ProbeForm* pGood = AddForm(m_second);
    EXPECT_EQ(pGood, m_frame.GetCurrentForm());
    // Removing the failed form terminates it at once; its deletion waits for the event drain.
    ASSERT_EQ(E_SUCCESS, m_frame.RemoveControl(*pBad));
    EXPECT_EQ(1, m_first.terminated);
    VunaTest::DrainEvents();
    EXPECT_EQ(1, m_first.destroyed);
}

// Tap points are given in the client area and translated by InClient. Local positions are relative
// to the receiving control: the bottom label at (10, 10), hit at (20, 30), hears (10, 20). The
// form's own coordinates start 60 pixels above its client area, so a tap at client (400, 600)
// reaches the form as (400, 660).
TEST_F(FrameTest, TouchReachesTheTopmostControlUnderTheFingerInItsCoordinates)
{
    ProbeForm* pForm = AddForm(m_first);
    Label* pBottom = AddLabel(*pForm, Rectangle(10, 10, 200, 200), "bottom");
    Label* pTop = AddLabel(*pForm, Rectangle(100, 100, 200, 200), "top");
    Panel* pPanel = new Panel();
    pPanel->Construct(Rectangle(0, 400, 300, 100));
    pForm->AddControl(*pPanel);
    Label* pInPanel = AddLabel(*pPanel, Rectangle(20, 30, 50, 50), "inPanel");
    Label* pCut = AddLabel(*pPanel, Rectangle(250, 10, 100, 50), "cut by the panel");

    RecordingTouchListener touches;
    // Every control, the form and the panel included, reports to the same listener, so the source
    // of each record tells which control took the tap.
    for (Control* pControl :
         {static_cast<Control*>(pForm), static_cast<Control*>(pBottom), static_cast<Control*>(pTop),
          static_cast<Control*>(pInPanel), static_cast<Control*>(pCut), static_cast<Control*>(pPanel)}) {
        pControl->AddTouchEventListener(touches);
    }

    // The panel sits at client (0, 400), so its child at (20, 30) is at client (20, 430), and a
    // tap at (25, 435) is local (5, 5). The cut label reaches x 350 but the panel ends at 300, so
    // a tap at x 310 falls through to the form.
    const struct {
        const char* what;
        std::function<void()> arrange;
        Point at;  // in the client area
        const Control* expected;
        Point local;
    } cases[] = {
        {"only the bottom one", [] {}, Point(20, 30), pBottom, Point(10, 20)},
        {"overlap: added last wins", [] {}, Point(150, 150), pTop, Point(50, 50)},
        {"top hidden", [pTop] { pTop->SetShowState(false); }, Point(150, 150), pBottom, Point(140, 140)},
        {"top disabled", [pTop] { pTop->SetEnabled(false); }, Point(150, 150), pBottom, Point(140, 140)},
        {"inside a panel", [] {}, Point(25, 435), pInPanel, Point(5, 5)},
        {"panel around its child", [] {}, Point(5, 405), pPanel, Point(5, 5)},
        {"child outside its panel", [] {}, Point(310, 420), pForm, Point(310, 420 + 60)},
        {"empty client area", [] {}, Point(400, 600), pForm, Point(400, 600 + 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the top label before each case, since the hidden and disabled cases would
        // otherwise carry over into later ones.
        pTop->SetShowState(true);
        pTop->SetEnabled(true);
        c.arrange();
        touches.events.clear();
        VunaDevice::Screen::Tap(m_frame, InClient(*pForm, c.at.x, c.at.y));
        // A tap is exactly a press followed by a release, both sent to the same control with the
        // same local point.
        ASSERT_EQ(2u, touches.events.size());
        EXPECT_EQ(Osp::Ui::TOUCH_PRESSED, touches.events[0].status);
        EXPECT_EQ(Osp::Ui::TOUCH_RELEASED, touches.events[1].status);
        for (const VunaTest::TouchRecord& e : touches.events) {
            EXPECT_EQ(c.expected, e.pSource) << e.pSource->GetName().GetLength();
            EXPECT_EQ(c.local, e.position);
        }
    }

    touches.events.clear();
    // Point(200, 30) is in screen coordinates, above the client area. A tap on the title bar
    // reaches none of the listeners.
    VunaDevice::Screen::Tap(m_frame, Point(200, 30));  // the title bar
    EXPECT_TRUE(touches.events.empty());
}

// Once a control takes the press, moves and the release go to it in its own coordinates, even over
// another control. Pressed at client (60, 70) on the label at (50, 50), it hears (10, 20). The
// release at (320, 80), over the other label, still reaches the first label as (270, 30). The
// start point stays (10, 20) in every event.
TEST_F(FrameTest, PressedControlKeepsTheTouchUntilTheRelease)
{
    ProbeForm* pForm = AddForm(m_first);
    Label* pLabel = AddLabel(*pForm, Rectangle(50, 50, 100, 100), "label");
    Label* pOther = AddLabel(*pForm, Rectangle(300, 50, 100, 100), "other");
    RecordingTouchListener touches;
    pLabel->AddTouchEventListener(touches);
    pOther->AddTouchEventListener(touches);

    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_PRESSED, InClient(*pForm, 60, 70));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_MOVED, InClient(*pForm, 200, 70));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_MOVED, InClient(*pForm, 320, 70));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_RELEASED, InClient(*pForm, 320, 80));

    ASSERT_EQ(4u, touches.events.size());
    const Point expected[] = {Point(10, 20), Point(150, 20), Point(270, 20), Point(270, 30)};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pLabel, touches.events[i].pSource) << i;
        EXPECT_EQ(expected[i], touches.events[i].position) << i;
        EXPECT_EQ(10, touches.events[i].info.startX) << i;
        EXPECT_EQ(20, touches.events[i].info.startY) << i;
    }
    // The event info carries the status of the event it comes with, not that of the press.
    EXPECT_EQ(Osp::Ui::TOUCH_MOVED, touches.events[1].info.status);

    // Events other than press and release without a finger down go where they land.
    touches.events.clear();
    // Double and long presses arrive with no finger held down, so each goes to the label under its
    // point: (310, 60) is on the other label and (60, 60) is on the first.
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_DOUBLE_PRESSED, InClient(*pForm, 310, 60));
    VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_LONG_PRESSED, InClient(*pForm, 60, 60));
    ASSERT_EQ(2u, touches.events.size());
    EXPECT_EQ(pOther, touches.events[0].pSource);
    EXPECT_EQ(Osp::Ui::TOUCH_DOUBLE_PRESSED, touches.events[0].status);
    EXPECT_EQ(pLabel, touches.events[1].pSource);
    EXPECT_EQ(Osp::Ui::TOUCH_LONG_PRESSED, touches.events[1].status);
}

// Keys come both from the device buttons and from taps on the softkey bar. barY is a row 40 pixels
// above the 800-pixel bottom edge, inside the bar. A tap on the left part raises softkey 0, the
// right part softkey 1 and the middle the option key, each with the ids AddForm set.
TEST_F(FrameTest, SoftkeysAndOptionKeyRaiseTheFormsActionIds)
{
    ProbeForm* pForm = AddForm(m_first);
    RecordingActionListener keys;
    pForm->AddSoftkeyActionListener(SOFTKEY_0, keys);
    pForm->AddSoftkeyActionListener(SOFTKEY_1, keys);
    pForm->AddOptionkeyActionListener(keys);
    const int barY = 800 - 40;

    const struct {
        const char* what;
        std::function<void()> press;
        int expected;  // -1: nothing
    } cases[] = {
        {"softkey 0", [this] { VunaDevice::Screen::PressSoftkey(m_frame, SOFTKEY_0); }, 100},
        {"softkey 1", [this] { VunaDevice::Screen::PressSoftkey(m_frame, SOFTKEY_1); }, 106},
        {"option key", [this] { VunaDevice::Screen::PressOptionkey(m_frame); }, 107},
        {"tap left of the bar", [this] { VunaDevice::Screen::Tap(m_frame, Point(30, barY)); }, 100},
        {"tap right of the bar", [this] { VunaDevice::Screen::Tap(m_frame, Point(450, barY)); }, 106},
        {"tap the middle", [this] { VunaDevice::Screen::Tap(m_frame, Point(240, barY)); }, 107},
        {"slide from one key to the other",
         [this] {
             // A press on one key followed by a release on the other raises no action at all.
             VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_PRESSED, Point(30, barY));
             VunaDevice::Screen::Touch(m_frame, Osp::Ui::TOUCH_RELEASED, Point(450, barY));
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keys.actions.clear();
        c.press();
        if (c.expected < 0) {
            EXPECT_TRUE(keys.actions.empty());
            continue;
        }
        ASSERT_EQ(1u, keys.actions.size());
        EXPECT_EQ(c.expected, keys.actions[0].actionId);
        EXPECT_EQ(pForm, keys.actions[0].pSource);
    }

    // A form without the bar raises nothing.
    Form* pBare = new Form();
    pBare->Construct("Bare", false, false);
    m_frame.AddControl(*pBare);
    m_frame.SetCurrentForm(*pBare);
    RecordingActionListener bare;
    pBare->AddSoftkeyActionListener(SOFTKEY_0, bare);
    VunaDevice::Screen::PressSoftkey(m_frame, SOFTKEY_0);
    VunaDevice::Screen::Tap(m_frame, Point(30, barY));
    EXPECT_TRUE(bare.actions.empty());
}

// A listener may remove the page from the frame while the frame is still delivering the action
// that page raised.
TEST_F(FrameTest, FormMayRemoveItselfFromItsOwnActionHandler)
{
    ProbeForm* pHost = AddForm(m_first, "Host");
    ProbeForm* pPage = AddForm(m_second, "Page");
    m_frame.SetCurrentForm(*pPage);
    Osp::Ui::Controls::Button* pButton = new Osp::Ui::Controls::Button();
    pButton->Construct(Rectangle(0, 0, 200, 100), "Close");
    pPage->AddControl(*pButton);

    RecordingActionListener closer;
    // Runs after the action is recorded, inside the event. The page is terminated and taken off
    // the frame at once, so a second removal fails, but its deletion is deferred.
    closer.after = [this, pPage](const Control&, int) {
        EXPECT_EQ(E_SUCCESS, m_frame.RemoveControl(*pPage));
        // Gone from the frame at once, alive until the event is over.
        EXPECT_EQ(1, m_second.terminated);
        EXPECT_EQ(0, m_second.destroyed);
        EXPECT_EQ(E_OBJ_NOT_FOUND, m_frame.RemoveControl(*pPage));
    };
    pButton->AddActionEventListener(closer);
    pPage->AddSoftkeyActionListener(SOFTKEY_0, closer);

    // Client (50, 50) lies on the Close button, which covers the top-left of the page.
    VunaDevice::Screen::Tap(m_frame, InClient(*pPage, 50, 50));
    ASSERT_EQ(1u, closer.actions.size());
    // The host, shown before the page, becomes current again, and it is the only form left on the
    // frame.
    EXPECT_EQ(pHost, m_frame.GetCurrentForm());
    EXPECT_EQ(1, m_frame.GetControlCount());
    EXPECT_EQ(0, m_second.destroyed);
    VunaTest::DrainEvents();
    EXPECT_EQ(1, m_second.destroyed);
    EXPECT_EQ(0, m_first.terminated);

    // The same from a softkey, on a fresh page.
    ProbeForm::Log third;
    ProbeForm* pAnother = AddForm(third, "Another");
    m_frame.SetCurrentForm(*pAnother);
    // The softkey's source is the form itself, so this listener removes the very form that raised
    // the key.
    closer.after = [this, pAnother](const Control& source, int) {
        EXPECT_EQ(pAnother, &source);
        m_frame.RemoveControl(*pAnother);
    };
    pAnother->AddSoftkeyActionListener(SOFTKEY_0, closer);
    VunaDevice::Screen::PressSoftkey(m_frame, SOFTKEY_0);
    EXPECT_EQ(pHost, m_frame.GetCurrentForm());
    Render(m_frame);  // painting right after the removal is safe
    VunaTest::DrainEvents();
    EXPECT_EQ(1, third.destroyed);
}

// The frame remembers the order in which forms were shown. Here that order is First (shown when
// added), then Third, then Second.
TEST_F(FrameTest, RemovingTheCurrentFormFallsBackToTheFormThatWasCurrentBefore)
{
    ProbeForm::Log third;
    ProbeForm* pFirst = AddForm(m_first, "First");
    ProbeForm* pSecond = AddForm(m_second, "Second");
    ProbeForm* pThird = AddForm(third, "Third");
    m_frame.SetCurrentForm(*pThird);
    m_frame.SetCurrentForm(*pSecond);

    // Not current: the current form stays.
    ASSERT_EQ(E_SUCCESS, m_frame.RemoveControl(*pFirst));
    EXPECT_EQ(pSecond, m_frame.GetCurrentForm());
    EXPECT_EQ(1, m_first.terminated);

    // Current: the one shown before it comes back, and it is drawn anew.
    Render(m_frame);
    // Resets the draw counter after a render, so the next render proves that Third is drawn again.
    third.drawn = 0;
    // Second is current, so Third, the form shown before it, comes back. First is no longer a
    // candidate because it was already removed.
    ASSERT_EQ(E_SUCCESS, m_frame.RemoveControl(*pSecond));
    EXPECT_EQ(pThird, m_frame.GetCurrentForm());
    EXPECT_EQ(1, m_second.terminated);
    EXPECT_EQ(0, m_second.destroyed) << "deleted once the event is over";
    Render(m_frame);
    EXPECT_EQ(1, third.drawn);

    // A form never shown is the fallback when none shown before is left.
    ProbeForm::Log fourth;
    ProbeForm* pFourth = AddForm(fourth, "Fourth");
    // Removing Third leaves no previously shown form, so Fourth, added but never shown, takes
    // over. Removing Fourth then leaves the frame with no current form.
    ASSERT_EQ(E_SUCCESS, m_frame.RemoveControl(*pThird));
    EXPECT_EQ(pFourth, m_frame.GetCurrentForm());
    ASSERT_EQ(E_SUCCESS, m_frame.RemoveControl(*pFourth));
    EXPECT_EQ(nullptr, m_frame.GetCurrentForm());
    VunaTest::DrainEvents();
    EXPECT_EQ(1, m_first.destroyed);
    EXPECT_EQ(1, m_second.destroyed);
    EXPECT_EQ(1, third.destroyed);
    EXPECT_EQ(1, fourth.destroyed);
    // With no form left, the middle of the rendered screen is dark.
    EXPECT_TRUE(VunaTest::IsDark(PixelAt(*Render(m_frame), 240, 400))) << "no form left";
}

// Each case builds a fresh target label with two listeners and lets the first listener act on the
// press.
TEST_F(FrameTest, TouchListenersMayChangeTheirRegistrationOrRemoveTheirControl)
{
    ProbeForm* pForm = AddForm(m_first);
    const struct {
        const char* what;
        // Given the label and the listener, what the listener does on the press.
        std::function<void(Label&, RecordingTouchListener&)> onPress;
        std::size_t heard;  // events the listener hears of a tap
        bool labelStays;
    } cases[] = {
        {"nothing", [](Label&, RecordingTouchListener&) {}, 2, true},
        {"removes itself",
         [](Label& label, RecordingTouchListener& listener) { label.RemoveTouchEventListener(listener); }, 1, true},
        {"removes the label", [pForm](Label& label, RecordingTouchListener&) { pForm->RemoveControl(label); }, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Label* pLabel = AddLabel(*pForm, Rectangle(10, 10, 100, 100), "target");
        RecordingTouchListener listener;
        RecordingTouchListener other;
        pLabel->AddTouchEventListener(listener);
        pLabel->AddTouchEventListener(other);
        // The action runs only on the press, so its effect decides whether the release still
        // arrives. Removing the listener cuts that listener to 1 event. Removing the label cuts
        // both listeners to 1 event.
        listener.after = [&c, pLabel, &listener](const VunaTest::TouchRecord& record) {
            if (record.status == Osp::Ui::TOUCH_PRESSED) {
                c.onPress(*pLabel, listener);
            }
        };
        VunaDevice::Screen::Tap(m_frame, InClient(*pForm, 20, 20));
        EXPECT_EQ(c.heard, listener.events.size());
        EXPECT_EQ(c.labelStays, pForm->GetControl("target") != nullptr);
        // The other listener heard the press in any case; a removed label
        // hears nothing more (and nothing freed is used).
        EXPECT_EQ(c.labelStays ? 2u : 1u, other.events.size());
        VunaTest::DrainEvents();
        // A second tap after the drain. When the label was removed, the point now hits the form,
        // which has no listener in this test.
        VunaDevice::Screen::Tap(m_frame, InClient(*pForm, 20, 20));
        // A label that stayed is removed, so labels at the same bounds do not pile up across
        // cases.
        if (c.labelStays) {
            pForm->RemoveControl(*pLabel);
        }
    }
}

// Turning to landscape changes the bounds of the frame and of every form to 800 by 480. The
// orientation event then reaches the forms in the order they were added.
TEST_F(FrameTest, TurningSwapsTheScreenAndTellsEveryForm)
{
    ProbeForm* pFirst = AddForm(m_first, "First");
    ProbeForm* pSecond = AddForm(m_second, "Second");
    RecordingOrientationListener turns;
    pFirst->AddOrientationEventListener(turns);
    pSecond->AddOrientationEventListener(turns);
    // Checked inside the event, which shows the frame's bounds change before listeners run.
    turns.after = [this](const Control&, Osp::Ui::OrientationStatus) {
        // Listeners see the new size.
        EXPECT_EQ(Rectangle(0, 0, 800, 480), m_frame.GetCanvasBounds());
    };

    VunaDevice::Screen::Turn(m_frame, Osp::Ui::ORIENTATION_LANDSCAPE);
    EXPECT_EQ(Osp::Ui::ORIENTATION_LANDSCAPE, m_frame.GetOrientation());
    EXPECT_EQ(Rectangle(0, 0, 800, 480), pSecond->GetBounds());
    ASSERT_EQ(2u, turns.changes.size());
    EXPECT_EQ(pFirst, turns.changes[0].pSource);
    EXPECT_EQ(pSecond, turns.changes[1].pSource);
    EXPECT_EQ(Osp::Ui::ORIENTATION_STATUS_LANDSCAPE, turns.changes[1].status);

    turns.changes.clear();
    // Turning to the orientation already in force raises nothing.
    VunaDevice::Screen::Turn(m_frame, Osp::Ui::ORIENTATION_LANDSCAPE);
    EXPECT_TRUE(turns.changes.empty()) << "no turn, no event";

    // A listener removing the other form: that form hears nothing more.
    turns.after = [this, pSecond](const Control& source, Osp::Ui::OrientationStatus) {
        if (&source != pSecond) {
            m_frame.RemoveControl(*pSecond);
        }
    };
    VunaDevice::Screen::Turn(m_frame, Osp::Ui::ORIENTATION_PORTRAIT_REVERSE);
    // Portrait reverse brings back the 480 by 800 bounds.
    EXPECT_EQ(Rectangle(0, 0, 480, 800), m_frame.GetCanvasBounds());
    ASSERT_EQ(1u, turns.changes.size());
    EXPECT_EQ(Osp::Ui::ORIENTATION_STATUS_PORTRAIT_REVERSE, turns.changes[0].status);
    EXPECT_EQ(1, m_second.terminated);
}

// The screenshot is saved to a temporary file and decoded as ARGB8888. It is then compared with
// the label's colour and with a direct render, once per orientation, so the image size must follow
// the turned screen.
TEST_F(FrameTest, ScreenshotIsAPngOfTheScreen)
{
    ProbeForm* pForm = AddForm(m_first, "Screenshot");
    Label* pLabel = AddLabel(*pForm, Rectangle(20, 20, 200, 80), "banner");
    pLabel->SetBackgroundColor(Color(70, 95, 119));
    pLabel->SetText("An ad");
    pLabel->SetTextColor(Color(255, 255, 255));

    // mkstemp replaces the six X characters with a unique name and creates the file. Both
    // screenshots overwrite the same path.
    char pattern[] = "/tmp/vuna-shot-XXXXXX";
    ASSERT_NE(-1, mkstemp(pattern));
    const std::string path = pattern;
    for (Osp::Ui::Orientation orientation : {Osp::Ui::ORIENTATION_PORTRAIT, Osp::Ui::ORIENTATION_LANDSCAPE}) {
        VunaDevice::Screen::Turn(m_frame, orientation);
        ASSERT_EQ(E_SUCCESS, VunaDevice::Screen::SaveScreenshot(m_frame, path));
        Osp::Media::Image image;
        image.Construct();
        std::unique_ptr<Bitmap> shot(
            image.DecodeN(Osp::Base::String(path.c_str()), Osp::Graphics::BITMAP_PIXEL_FORMAT_ARGB8888));
        ASSERT_NE(nullptr, shot);
        EXPECT_EQ(m_frame.GetCanvasBounds().width, shot->GetWidth());
        EXPECT_EQ(m_frame.GetCanvasBounds().height, shot->GetHeight());
        const Rectangle at = pLabel->GetAbsoluteBounds();
        // (at.x + 1, at.y + 1) lies inside the label's background, just off its edge.
        EXPECT_EQ(Color(70, 95, 119), PixelAt(*shot, at.x + 1, at.y + 1));
        const std::unique_ptr<Bitmap> rendered = Render(m_frame);
        EXPECT_EQ(PixelAt(*rendered, 300, 400), PixelAt(*shot, 300, 400));
    }
    unlink(path.c_str());
    // A folder that does not exist makes the save fail with E_FAILURE.
    EXPECT_EQ(E_FAILURE, VunaDevice::Screen::SaveScreenshot(m_frame, "/nonexistent-folder/shot.png"));
}

// With no form, the high-profile frame still renders 480 pixels wide, and the screen is dark. An
// unbuilt frame yields no bitmap and refuses to save with E_INVALID_STATE.
TEST_F(FrameTest, ScreenWithoutAFormIsDark)
{
    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(480, screen->GetWidth());
    EXPECT_TRUE(VunaTest::IsDark(PixelAt(*screen, 240, 400)));
    Frame unbuilt;
    EXPECT_EQ(nullptr, VunaDevice::Screen::RenderN(unbuilt));
    EXPECT_EQ(E_INVALID_STATE, VunaDevice::Screen::SaveScreenshot(unbuilt, "/tmp/never.png"));
}

}  // namespace
