/*
 * Checks an option menu that its form builds afresh each time the option key raises the form's
 * action. The fixture listens to the option key, records the menu's choices and softkey 0's
 * actions, and covers the client area with a label that records touches. The tests cover: a chosen
 * item closing the menu before its action is heard, three ways of closing it without a choice,
 * softkeys passing under it, a listener deleting it mid-dispatch, and its placement above the
 * softkey bar in both orientations. The last test covers calls made before construction.
 */
#include "vuna/ui/controls/OptionMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/UiTestSupport.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::OptionMenu;
using Osp::Ui::Controls::SOFTKEY_0;
using VunaTest::CentreOf;
using VunaTest::PixelAt;
using VunaTest::RecordingActionListener;
using VunaTest::RecordingTouchListener;
using VunaTest::Render;

namespace {

// Only this id makes the fixture build a menu; 101 and 104 are the ids raised by its two items.
const int OPTION_KEY_ACTION = 102;
const int SHOW_LIST_ACTION = 101;
const int SHOW_MAP_ACTION = 104;

// A form that opens its menu from its option key, as a screen of an app
// does: the form owns the menu and makes it afresh on every press.
class MenuFormTest : public VunaTest::FormFixture, public Osp::Ui::IActionEventListener {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_pForm->SetOptionkeyActionId(OPTION_KEY_ACTION);
        m_pForm->AddOptionkeyActionListener(*this);
        // Softkey 0 raises id 100 to its own recorder, so any softkey action heard shows it went
        // past the menu.
        m_pForm->SetSoftkeyActionId(SOFTKEY_0, 100);
        m_pForm->AddSoftkeyActionListener(SOFTKEY_0, m_softkeys);
        const Rectangle client = m_pForm->GetClientAreaBounds();
        // The label is sized to the client area, so a touch that passes through the menu lands on
        // it and is recorded.
        m_pContent = AddLabel(Rectangle(0, 0, client.width, client.height), "");
        m_pContent->AddTouchEventListener(m_contentTouches);
    }

    void OnActionPerformed(const Control&, int actionId) override
    {
        if (actionId != OPTION_KEY_ACTION) {
            return;
        }
        // reset deletes any earlier menu before the new one is built, so m_menu always holds the
        // latest one.
        m_menu.reset(new OptionMenu());
        m_menu->Construct();
        m_menu->AddActionEventListener(m_choices);
        m_menu->AddItem("Show list", SHOW_LIST_ACTION);
        m_menu->AddItem("Show map", SHOW_MAP_ACTION);
        m_menu->Show();
    }

    // An item's control, located so a tap can be aimed at its centre; index 0 is the first item
    // added.
    Control* Item(int index) const { return m_menu->GetControl(index); }

    std::unique_ptr<OptionMenu> m_menu;
    Label* m_pContent = nullptr;
    RecordingActionListener m_choices;
    RecordingActionListener m_softkeys;
    RecordingTouchListener m_contentTouches;
};

TEST_F(MenuFormTest, TheOptionKeyOpensTheMenuAndAChosenItemClosesItThenRaisesItsAction)
{
    m_frame.PressOptionkey();
    ASSERT_NE(nullptr, m_menu);
    ASSERT_TRUE(m_menu->IsShowing());
    EXPECT_EQ(2, m_menu->GetItemCount());
    EXPECT_EQ(Osp::Base::String("Show map"), m_menu->GetItemText(1));
    EXPECT_EQ(SHOW_MAP_ACTION, m_menu->GetItemActionId(1));

    bool showingWhenHeard = true;
    // Records whether the menu still showed when the choice was heard; false means it was hidden
    // before the action went out.
    m_choices.after = [this, &showingWhenHeard](const Control&, int) { showingWhenHeard = m_menu->IsShowing(); };
    m_frame.Tap(CentreOf(*Item(1)));
    ASSERT_EQ(1u, m_choices.actions.size());
    EXPECT_EQ(SHOW_MAP_ACTION, m_choices.actions[0].actionId);
    // The action's source is the menu itself, not the item's control.
    EXPECT_EQ(m_menu.get(), m_choices.actions[0].pSource);
    EXPECT_FALSE(showingWhenHeard);
    // Once chosen, the menu is no longer one of the frame's windows.
    EXPECT_EQ(0, m_frame.GetWindowCount());
    EXPECT_TRUE(m_contentTouches.events.empty()) << "the form beneath heard nothing";
}

TEST_F(MenuFormTest, TheMenuClosesWithoutAChoice)
{
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"a touch outside it", [this] { m_frame.Tap(Point(40, m_pForm->GetClientAreaBounds().y + 40)); }},
        {"the option key again", [this] { m_frame.PressOptionkey(); }},
        {"another form becoming current",
         [this] {
             Form* pOther = new Form();
             pOther->Construct("Other", false, false);
             m_frame.AddControl(*pOther);
             m_frame.SetCurrentForm(*pOther);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The third case makes another form current, so each round first makes this form current
        // again.
        m_frame.SetCurrentForm(*m_pForm);
        m_frame.PressOptionkey();
        OptionMenu* pOpened = m_menu.get();
        ASSERT_TRUE(pOpened->IsShowing());
        m_contentTouches.events.clear();
        c.act();
        // A second option key press only closes the menu; the form's listener does not run, so no
        // new menu replaces it.
        EXPECT_EQ(pOpened, m_menu.get()) << "the form did not open a new one";
        EXPECT_FALSE(m_menu->IsShowing());
        EXPECT_TRUE(m_contentTouches.events.empty()) << "the touch that closed it went no further";
        EXPECT_TRUE(m_choices.actions.empty());
    }
}

TEST_F(MenuFormTest, SoftkeysStillReachTheFormUnderTheMenu)
{
    m_frame.PressOptionkey();
    m_frame.PressSoftkey(SOFTKEY_0);
    ASSERT_EQ(1u, m_softkeys.actions.size());
    EXPECT_EQ(100, m_softkeys.actions[0].actionId);
    // The softkey action reaches the form while the menu stays open.
    EXPECT_TRUE(m_menu->IsShowing()) << "closing it on back is the form's business";
}

TEST_F(MenuFormTest, AListenerMayDeleteTheMenuWhileAnItemIsChosen)
{
    RecordingActionListener later;
    m_frame.PressOptionkey();
    // The menu is deleted from inside its own dispatch; later was added after m_choices, so it
    // must not hear the choice.
    m_choices.after = [this](const Control&, int) { m_menu.reset(); };
    m_menu->AddActionEventListener(later);
    m_frame.Tap(CentreOf(*Item(0)));
    EXPECT_EQ(1u, m_choices.actions.size());
    EXPECT_EQ(nullptr, m_menu);
    EXPECT_TRUE(later.actions.empty()) << "nothing comes from a menu that is gone";
    EXPECT_EQ(0, m_frame.GetWindowCount());
    // With the menu gone, the frame must still handle a tap and a paint.
    m_frame.Tap(Point(100, 700));
    Render(m_frame);
}

TEST_F(MenuFormTest, TheMenuRisesFromTheSoftkeyBarAndFollowsTheScreen)
{
    m_frame.PressOptionkey();
    // The softkey bar's height on the 480 x 800 portrait screen, so the menu's bottom edge sits at
    // 720.
    const int bar = 80;
    const Rectangle bounds = m_menu->GetBounds();
    EXPECT_EQ(800 - bar, bounds.y + bounds.height);
    EXPECT_EQ(480, bounds.width);
    // At least 64 pixels for each of the two items.
    EXPECT_GE(bounds.height, 2 * 64);
    EXPECT_LT(Item(0)->GetAbsoluteBounds().y, Item(1)->GetAbsoluteBounds().y) << "items in the order added";

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    EXPECT_TRUE(VunaTest::IsDark(PixelAt(*screen, 5, bounds.y + bounds.height / 2)));
    const Rectangle text = Item(0)->GetAbsoluteBounds();
    EXPECT_GT(VunaTest::CountPixels(
                  *screen, text, [](const Osp::Graphics::Color& c) { return c.GetRed() > 200 && c.GetBlue() > 200; }),
              20)
        << "the item's text, light on the dark menu";

    m_frame.SetOrientation(Osp::Ui::ORIENTATION_LANDSCAPE);
    EXPECT_EQ(800, m_menu->GetBounds().width);
    // In landscape the menu spans 800 pixels and its bottom edge rises to 480 - 80 = 400.
    EXPECT_EQ(480 - bar, m_menu->GetBounds().y + m_menu->GetBounds().height);
}

TEST(OptionMenuTest, ItemsAndShowingNeedAConstructedMenu)
{
    OptionMenu menu;
    // Before Construct, adding items and showing the menu both fail with E_INVALID_STATE, and a
    // second Construct fails the same way.
    EXPECT_EQ(E_INVALID_STATE, menu.AddItem("One", 1));
    EXPECT_EQ(E_INVALID_STATE, menu.Show());
    ASSERT_EQ(E_SUCCESS, menu.Construct());
    EXPECT_EQ(E_INVALID_STATE, menu.Construct());
    EXPECT_EQ(E_SUCCESS, menu.AddItem("One", 1));
    // With one item, index 1 is out of range and gives an empty string; index -1 gives action id
    // -1.
    EXPECT_EQ(Osp::Base::String(), menu.GetItemText(1));
    EXPECT_EQ(-1, menu.GetItemActionId(-1));
    EXPECT_EQ(E_SUCCESS, menu.RemoveAllItems());
    EXPECT_EQ(0, menu.GetItemCount());
    VunaTest::DrainEvents();
}

}  // namespace
