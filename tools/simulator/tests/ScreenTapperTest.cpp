/*
 * Builds a real frame in SetUp (a form with a Back softkey, a scroll panel whose ten buttons are
 * taller than its view, and a label) and drives it through ScreenTapper::Tap and
 * ScreenSearch::Find by caption or name. One ActionLog listens to every control, so each test
 * reads which action ids fired, and a wrong target or a stray press shows up as an extra or
 * missing id. Option menus and handoff screens are shown on top to check that windows above the
 * form are searched first and that a modal one hides what lies beneath. HandoffScreenTest checks
 * the title and subject built from an app-control id and its arguments.
 */
#include "ScreenTapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HandoffScreen.h"
#include "ScreenSearch.h"
#include "vuna/base/EventLoop.h"
#include "vuna/ui/IActionEventListener.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/OptionMenu.h"
#include "vuna/ui/controls/ScrollPanel.h"

namespace VunaSim { namespace {

using Osp::Base::String;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::OptionMenu;
using Osp::Ui::Controls::ScrollPanel;

// Keeps every action id it hears, in order. One instance listens to the softkey, the option key
// and all buttons, so tests compare the whole list to tell which control fired and that nothing
// else did.
class ActionLog : public Osp::Ui::IActionEventListener {
public:
    void OnActionPerformed(const Control&, int actionId) override { ids.push_back(actionId); }
    std::vector<int> ids;
};

// A high resolution screen with a form ("Back" on softkey 1) holding a
// 300-pixel scroll panel of ten 100-pixel buttons "Item 0" to "Item 9"
// (named "item0"...), and a label under the panel.
class ScreenTapperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before any control is added to an unconstructed frame.
        ASSERT_EQ(E_SUCCESS, m_frame.Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH));
        m_pForm = new Form();
        m_pForm->Construct("Page", true, true);
        m_pForm->SetSoftkeyText(Osp::Ui::Controls::SOFTKEY_1, "Back");
        // The id ranges never collide: 100 for Back, 200 plus the index for each button, and 301
        // for the menu item in a later test.
        m_pForm->SetSoftkeyActionId(Osp::Ui::Controls::SOFTKEY_1, 100);
        m_pForm->AddSoftkeyActionListener(Osp::Ui::Controls::SOFTKEY_1, m_actions);
        m_pForm->AddOptionkeyActionListener(m_actions);
        m_frame.AddControl(*m_pForm);
        m_pPanel = new ScrollPanel();
        // The panel shows 300 pixels, but its buttons span y 0 to 990 (ten rows 100 apart, each 90
        // high), so most of them start outside the view and must be scrolled to.
        m_pPanel->Construct(Rectangle(0, 20, 480, 300));
        m_pForm->AddControl(*m_pPanel);
        for (int i = 0; i < 10; ++i) {
            Button* pButton = new Button();
            pButton->Construct(Rectangle(20, i * 100, 440, 90), String(("Item " + std::to_string(i)).c_str()));
            pButton->SetName(String(("item" + std::to_string(i)).c_str()));
            pButton->SetActionId(200 + i);
            pButton->AddActionEventListener(m_actions);
            m_pPanel->AddControl(*pButton);
        }
        m_pLabel = new Label();
        m_pLabel->Construct(Rectangle(20, 340, 440, 40), "Opening hours");
        m_pForm->AddControl(*m_pLabel);
    }
    void TearDown() override
    {
        // Drains posted events until a pass runs none, so a tap's deferred work finishes before
        // the fixture's controls go away.
        while (Osp::Base::Runtime::EventLoop::RunPending() > 0) {
        }
    }

    Frame m_frame;
    Form* m_pForm = nullptr;          // the frame's
    ScrollPanel* m_pPanel = nullptr;  // the form's
    Label* m_pLabel = nullptr;        // the form's
    ActionLog m_actions;
};

TEST_F(ScreenTapperTest, TapsAButtonByCaptionOrNameScrollingItIntoViewFirst)
{
    // Order matters: each case starts from the scroll position the one before it left. Item 8
    // needs scrolling down, item5 then lies above the view, and Item 0 brings the panel back to
    // the top.
    const struct {
        const char* name;
        int action;
    } cases[] = {
        {"Item 1", 201},  // in view already
        {"Item 8", 208},  // far below: several drags
        {"item5", 205},   // by name, above the view now
        {"Item 0", 200},  // back at the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_actions.ids.clear();
        std::string error;
        ASSERT_TRUE(ScreenTapper::Tap(m_frame, String(c.name), error)) << error;
        // Exactly one id is expected, so a drag used for scrolling that landed as a press would
        // add a second id.
        EXPECT_EQ(std::vector<int>{c.action}, m_actions.ids) << "the drags pressed nothing";
        const Control* pButton = m_pPanel->GetControl(c.action - 200);
        const Rectangle view = m_pPanel->GetAbsoluteBounds();
        const Rectangle button = pButton->GetAbsoluteBounds();
        // The button's centre must lie inside the panel's visible bounds, which shows it was
        // scrolled into view before the tap.
        EXPECT_TRUE(view.Contains(Osp::Graphics::Point(button.x + button.width / 2, button.y + button.height / 2)));
    }
    EXPECT_EQ(0, m_pPanel->GetScrollPosition());
}

TEST_F(ScreenTapperTest, LooksInTheWindowsAboveTheFormFirst)
{
    OptionMenu menu;
    menu.Construct();
    menu.AddItem("Item 2", 301);
    menu.AddActionEventListener(m_actions);
    menu.Show();
    std::string error;
    // The form also holds an Item 2 button with action 202. Only 301 being logged shows that the
    // menu above the form was searched first, and choosing the item closes the menu.
    ASSERT_TRUE(ScreenTapper::Tap(m_frame, "Item 2", error)) << error;
    EXPECT_EQ(std::vector<int>{301}, m_actions.ids) << "the menu's item, not the form's button";
    EXPECT_FALSE(menu.IsShowing());

    // A modal window hides what lies beneath it from the search.
    HandoffScreen call("osp.appcontrol.CALL", {"tel:5551234", "type:voice"});
    call.Show();
    // The form's Item 3 button is still shown beneath, yet neither the search nor the tap reaches
    // it while the call screen is up.
    EXPECT_FALSE(ScreenSearch::Find(m_frame, "Item 3").Found());
    EXPECT_FALSE(ScreenTapper::Tap(m_frame, "Item 3", error));
    EXPECT_EQ("nothing named or labelled \"Item 3\" is on screen", error);
}

TEST_F(ScreenTapperTest, SoftkeyLabelsAndLabelTextsCountToo)
{
    std::string error;
    ASSERT_TRUE(ScreenTapper::Tap(m_frame, "Back", error)) << error;
    EXPECT_EQ(std::vector<int>{100}, m_actions.ids);

    const TapTarget label = ScreenSearch::Find(m_frame, "Opening hours");
    EXPECT_EQ(m_pLabel, label.pControl);
    m_pLabel->SetShowState(false);
    EXPECT_FALSE(ScreenSearch::Find(m_frame, "Opening hours").Found()) << "hidden controls do not count";
}

TEST_F(ScreenTapperTest, AHandoffScreenTakesEveryKeyAndTouchUntilItsBackKey)
{
    HandoffScreen browser("osp.appcontrol.BROWSER", {"url:http://deli.example.com/menu"});
    ASSERT_EQ(E_SUCCESS, browser.Show());
    // The handoff screen covers the whole canvas, so every tap lands on it.
    EXPECT_EQ(m_frame.GetCanvasBounds(), browser.GetBounds());

    m_frame.PressSoftkey(Osp::Ui::Controls::SOFTKEY_0);
    m_frame.PressOptionkey();
    m_frame.Tap(Osp::Graphics::Point(240, 150));  // where the form's buttons lie
    EXPECT_TRUE(m_actions.ids.empty()) << "the app beneath heard nothing";
    EXPECT_TRUE(browser.IsShowing());

    // Its own "Back", tapped by its label, goes back; so does softkey 1.
    std::string error;
    // The form has a Back softkey too, but the handoff screen's own Back lies above it and is
    // found first, so action 100 is not logged.
    ASSERT_TRUE(ScreenTapper::Tap(m_frame, "Back", error)) << error;
    EXPECT_FALSE(browser.IsShowing());
    EXPECT_TRUE(m_actions.ids.empty()) << "the form's Back was not pressed";
    browser.Show();
    m_frame.PressSoftkey(Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_FALSE(browser.IsShowing());
    EXPECT_TRUE(m_actions.ids.empty());

    // With the handoff screen gone, the same key reaches the form again.
    m_frame.PressSoftkey(Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ(std::vector<int>{100}, m_actions.ids) << "the app has its keys again";
}

TEST(HandoffScreenTest, NamesTheApplicationAndWhatItWasGiven)
{
    const struct {
        const char* id;
        std::vector<std::string> arguments;
        const char* title;
        const char* subject;
    } cases[] = {
        {"osp.appcontrol.BROWSER", {"url:http://deli.example.com/"}, "Browser", "http://deli.example.com/"},
        {"osp.appcontrol.BROWSER", {"url:"}, "Browser", ""},
        {"osp.appcontrol.CALL", {"tel:2155550123", "type:voice"}, "Call", "2155550123"},
        {"osp.appcontrol.CALL", {"tel:"}, "Call", ""},
        {"osp.appcontrol.CAMERA", {"mode:photo", "flash:off"}, "osp.appcontrol.CAMERA", "mode:photo flash:off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Known ids get a short title, and the subject is the value after the first argument's
        // prefix, which is empty for "url:" or "tel:". An unknown id keeps the id itself as title,
        // and its arguments are joined with spaces, as the camera case shows.
        EXPECT_EQ(c.title, HandoffScreen::TitleFor(c.id));
        EXPECT_EQ(c.subject, HandoffScreen::SubjectFor(c.id, c.arguments));
    }
}

}}  // namespace VunaSim
