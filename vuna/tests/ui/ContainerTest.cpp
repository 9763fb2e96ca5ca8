/*
 * Tests the Container behaviour shared by Panel, ScrollPanel, Form and Frame. It covers ownership
 * of added controls, refusal of controls a container cannot take, lookup by name and by index,
 * coordinate conversion through nested and scrolled parents, and how visibility and the enabled
 * state pass down to children. CountedLabel increments a counter owned by the test in its
 * destructor, so a test can see exactly when a container deletes a child. Controls are created
 * with new and handed to AddControl, after which the container owns them.
 */
#include "vuna/ui/Container.h"

#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/Panel.h"
#include "vuna/ui/controls/ScrollPanel.h"

using Osp::Base::String;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Form;
using Osp::Ui::Controls::Frame;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::Panel;
using Osp::Ui::Controls::ScrollPanel;

namespace {

// A label that reports its deletion.
class CountedLabel : public Label {
public:
    // The label constructs itself at once so it can be added without further setup. The counter it
    // refers to must outlive the label.
    CountedLabel(const String& name, int& deaths) : m_deaths(deaths)
    {
        Construct(Rectangle(0, 0, 10, 10), "");
        SetName(name);
    }
    ~CountedLabel() override { ++m_deaths; }

private:
    int& m_deaths;
};

// Returns a constructed, named panel on the heap, ready to be handed to a container that will own
// it.
Panel* NewPanel(const String& name, const Rectangle& bounds)
{
    Panel* pPanel = new Panel();
    pPanel->Construct(bounds);
    pPanel->SetName(name);
    return pPanel;
}

TEST(ContainerTest, AddedControlsBelongToTheContainer)
{
    int deaths = 0;
    {
        std::unique_ptr<Panel> panel(NewPanel("root", Rectangle(0, 0, 100, 100)));
        CountedLabel* pKept = new CountedLabel("kept", deaths);
        CountedLabel* pRemoved = new CountedLabel("removed", deaths);
        ASSERT_EQ(E_SUCCESS, panel->AddControl(*pKept));
        ASSERT_EQ(E_SUCCESS, panel->AddControl(*pRemoved));
        EXPECT_EQ(panel.get(), pKept->GetParent());

        ASSERT_EQ(E_SUCCESS, panel->RemoveControl(*pRemoved));
        // Removing a control deletes it at once: the count rises before the panel itself goes.
        EXPECT_EQ(1, deaths);
        EXPECT_EQ(1, panel->GetControlCount());
        EXPECT_EQ(E_OBJ_NOT_FOUND, panel->RemoveControl(*pRemoved));
    }
    // Destroying the panel deletes its remaining child, which brings the count to 2.
    EXPECT_EQ(2, deaths);
}

TEST(ContainerTest, RefusesControlsItCannotOwn)
{
    int deaths = 0;
    Panel outer;
    outer.Construct(Rectangle(0, 0, 100, 100));
    Panel* pInner = NewPanel("inner", Rectangle(0, 0, 50, 50));
    ASSERT_EQ(E_SUCCESS, outer.AddControl(*pInner));

    CountedLabel owned("owned", deaths);
    Panel other;
    other.Construct(Rectangle(0, 0, 10, 10));
    CountedLabel* pChild = new CountedLabel("child", deaths);
    ASSERT_EQ(E_SUCCESS, other.AddControl(*pChild));
    Form form;

    // Each refusal returns an error and changes nothing. No parent is set, no child is added and
    // nothing is deleted, as the checks that follow confirm.
    EXPECT_EQ(E_INVALID_ARG, outer.AddControl(*pChild)) << "already has a parent";
    EXPECT_EQ(E_INVALID_ARG, pInner->AddControl(outer)) << "an ancestor";
    EXPECT_EQ(E_INVALID_ARG, outer.AddControl(outer)) << "itself";
    EXPECT_EQ(E_INVALID_ARG, outer.AddControl(form)) << "forms go to the frame";
    EXPECT_EQ(E_INVALID_STATE, form.AddControl(owned)) << "a form not constructed yet";
    EXPECT_EQ(nullptr, owned.GetParent());
    EXPECT_EQ(E_OBJ_NOT_FOUND, outer.RemoveControl(owned));
    EXPECT_EQ(1, outer.GetControlCount());
    // Neither label was deleted: the stack still holds one, and the other panel still owns the
    // other.
    EXPECT_EQ(0, deaths);
}

TEST(ContainerTest, FindsControlsByNameAndIndex)
{
    int deaths = 0;
    Panel root;
    root.Construct(Rectangle(0, 0, 100, 100));
    Panel* pFirst = NewPanel("first", Rectangle(0, 0, 50, 50));
    Label* pDeep = new CountedLabel("deep", deaths);
    Label* pTwinInPanel = new CountedLabel("twin", deaths);
    Label* pTwinAtTop = new CountedLabel("twin", deaths);
    pFirst->AddControl(*pDeep);
    pFirst->AddControl(*pTwinInPanel);
    root.AddControl(*pFirst);
    root.AddControl(*pTwinAtTop);

    // Name lookup returns the first match. A non-recursive search looks only at direct children,
    // and an empty name matches nothing.
    const struct {
        const wchar_t* name;
        bool recursive;
        const Control* expected;
    } cases[] = {
        {L"first", false, pFirst},
        {L"deep", false, nullptr},
        {L"deep", true, pDeep},
        // Depth first: the panel's child comes before the later sibling.
        {L"twin", true, pTwinInPanel},
        {L"twin", false, pTwinAtTop},
        {L"absent", true, nullptr},
        {L"", true, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, root.GetControl(String(c.name), c.recursive))
            << testing::PrintToString(std::wstring(c.name)) << (c.recursive ? " recursive" : "");
    }

    // Indexes follow the order of the AddControl calls within each container. Indexes out of
    // range, including negative ones, give null.
    EXPECT_EQ(pFirst, root.GetControl(0));
    EXPECT_EQ(pTwinAtTop, root.GetControl(1));
    EXPECT_EQ(pTwinInPanel, pFirst->GetControl(1));
    EXPECT_EQ(nullptr, root.GetControl(2));
    EXPECT_EQ(nullptr, root.GetControl(-1));
}

TEST(ContainerTest, AbsoluteBoundsAddUpParentsAndTheFormsClientArea)
{
    Frame frame;
    ASSERT_EQ(E_SUCCESS, frame.Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH));
    Form* pForm = new Form();
    ASSERT_EQ(E_SUCCESS, pForm->Construct("Title", true, false));
    ASSERT_EQ(E_SUCCESS, frame.AddControl(*pForm));
    Panel* pPanel = NewPanel("panel", Rectangle(10, 20, 200, 200));
    pForm->AddControl(*pPanel);
    Label* pLabel = new Label();
    pLabel->Construct(Rectangle(5, 6, 30, 40), "");
    pPanel->AddControl(*pLabel);

    // The client area begins below the title bar, so absolute y adds that top to the panel's 20
    // and the label's 6. This gives x = 10 + 5 = 15 and y = top + 26.
    const int top = pForm->GetClientAreaBounds().y;
    EXPECT_EQ(Rectangle(15, top + 26, 30, 40), pLabel->GetAbsoluteBounds());
    EXPECT_EQ(Rectangle(10, top + 20, 200, 200), pPanel->GetAbsoluteBounds());
}

TEST(ContainerTest, PositionsConvertThroughNestedScrolledContainers)
{
    Frame frame;
    ASSERT_EQ(E_SUCCESS, frame.Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH));
    Form* pForm = new Form();
    ASSERT_EQ(E_SUCCESS, pForm->Construct("Title", true, false));  // client area from y 60
    ASSERT_EQ(E_SUCCESS, frame.AddControl(*pForm));
    // form > outer scroll panel (scrolled 30) > panel > inner scroll panel (scrolled 10) > label
    ScrollPanel* pOuter = new ScrollPanel();
    pOuter->Construct(Rectangle(20, 40, 400, 300));
    pForm->AddControl(*pOuter);
    Panel* pMiddle = NewPanel("middle", Rectangle(10, 100, 380, 600));
    pOuter->AddControl(*pMiddle);
    ScrollPanel* pInner = new ScrollPanel();
    pInner->Construct(Rectangle(5, 50, 300, 100));
    pMiddle->AddControl(*pInner);
    Label* pLabel = new Label();
    pLabel->Construct(Rectangle(7, 30, 50, 400), "");
    pInner->AddControl(*pLabel);
    // A scroll position shifts the children up by that many pixels, which is why the sum below
    // subtracts 30 and 10.
    pOuter->SetScrollPosition(30);
    pInner->SetScrollPosition(10);
    ASSERT_EQ(30, pOuter->GetScrollPosition());
    ASSERT_EQ(10, pInner->GetScrollPosition());

    // x: 20 + 10 + 5 + 7; y: 60 + 40 - 30 + 100 + 50 - 10 + 30
    const Point corner(42, 240);
    EXPECT_EQ(Rectangle(corner.x, corner.y, 50, 400), pLabel->GetAbsoluteBounds());
    EXPECT_EQ(Point(corner.x + 3, corner.y + 4), pLabel->ConvertToFramePosition(Point(3, 4)));
    EXPECT_EQ(Point(3, 4), pLabel->ConvertToControlPosition(Point(corner.x + 3, corner.y + 4)));
    // The inner panel is not shifted by its own scroll: 35 = 20 + 10 + 5 and 220 = 60 + 40 - 30 +
    // 100 + 50.
    EXPECT_EQ(Rectangle(35, 220, 300, 100), pInner->GetAbsoluteBounds());

    // A touch there reaches the label, at that point of the label.
    VunaTest::RecordingTouchListener touches;
    pLabel->AddTouchEventListener(touches);
    const Point screen(corner.x + 3, corner.y + 4);
    EXPECT_EQ(pLabel, frame.GetControlAt(screen));
    frame.Tap(screen);
    // Tap produces two touch events. The first carries the touched point in label coordinates,
    // both as its position and in the start fields of its info.
    ASSERT_EQ(2u, touches.events.size());
    EXPECT_EQ(Point(3, 4), touches.events[0].position);
    EXPECT_EQ(3, touches.events[0].info.startX);
    EXPECT_EQ(4, touches.events[0].info.startY);
    // Scrolled further, the label's top lies above the inner panel's view,
    // where it takes no touches.
    pInner->SetScrollPosition(40);
    // Raising the inner scroll from 10 to 40 moves the label up by 30, from y 240 to 210. The
    // inner panel's view still begins at 220, so y 215 is cut off while y 225 lies inside.
    ASSERT_EQ(Rectangle(corner.x, 210, 50, 400), pLabel->GetAbsoluteBounds());
    EXPECT_NE(pLabel, frame.GetControlAt(Point(corner.x + 3, 215)));
    EXPECT_EQ(pLabel, frame.GetControlAt(Point(corner.x + 3, 225)));
}

TEST(ContainerTest, VisibilityNeedsEveryAncestorShownAndTheCurrentForm)
{
    Frame frame;
    ASSERT_EQ(E_SUCCESS, frame.Construct());
    Form* pFirst = new Form();
    Form* pSecond = new Form();
    pFirst->Construct("One", false, false);
    pSecond->Construct("Two", false, false);
    frame.AddControl(*pFirst);
    frame.AddControl(*pSecond);
    Panel* pPanel = NewPanel("panel", Rectangle(0, 0, 100, 100));
    pFirst->AddControl(*pPanel);
    Label* pLabel = new Label();
    pLabel->Construct(Rectangle(0, 0, 10, 10), "");
    pPanel->AddControl(*pLabel);

    EXPECT_TRUE(pLabel->IsVisible());
    pPanel->SetShowState(false);
    EXPECT_FALSE(pLabel->IsVisible());
    // The show state is the control's own flag, and hiding a parent does not change it. IsVisible
    // combines that flag with the state of every ancestor.
    EXPECT_TRUE(pLabel->GetShowState());
    pPanel->SetShowState(true);
    frame.SetCurrentForm(*pSecond);
    // The label was visible after both forms were added, so adding pSecond did not make it
    // current. Making pSecond current with SetCurrentForm hides the first form's controls.
    EXPECT_FALSE(pLabel->IsVisible());

    pPanel->SetEnabled(false);
    // Disabling the panel disables its descendants too, as IsEnabled reports.
    EXPECT_FALSE(pLabel->IsEnabled());

    Label loose;
    loose.Construct(Rectangle(0, 0, 1, 1), "");
    // A control with no chain of parents up to a frame is not visible.
    EXPECT_FALSE(loose.IsVisible());
}

TEST(ContainerTest, NegativeSizesAreRefused)
{
    Label label;
    // The refused Construct leaves the label unconstructed, so the second Construct can still
    // succeed.
    EXPECT_EQ(E_INVALID_ARG, label.Construct(Rectangle(0, 0, -1, 5), ""));
    ASSERT_EQ(E_SUCCESS, label.Construct(Rectangle(1, 2, 3, 4), ""));
    // A refused resize leaves the bounds as they were. Negative positions are accepted; only
    // negative sizes are refused.
    EXPECT_EQ(E_INVALID_ARG, label.SetSize(5, -2));
    EXPECT_EQ(Rectangle(1, 2, 3, 4), label.GetBounds());
    EXPECT_EQ(E_SUCCESS, label.SetPosition(-5, 7));
    EXPECT_EQ(Rectangle(-5, 7, 3, 4), label.GetBounds());
}

}  // namespace
