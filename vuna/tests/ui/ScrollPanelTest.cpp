#include "vuna/ui/controls/ScrollPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/UiTestSupport.h"
#include "vuna/base/Integer.h"

using Osp::Graphics::Bitmap;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Ui::Control;
using Osp::Ui::Controls::Button;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::ScrollPanel;
using VunaTest::CentreOf;
using VunaTest::PixelAt;
using VunaTest::RecordingActionListener;
using VunaTest::RecordingTouchListener;
using VunaTest::Render;

namespace {

// The drag slop of the high resolution screen: a finger must move this far
// up or down before a scroll panel takes the drag over.
const int SLOP = 16;

// A 400 x 300 scroll panel on the form holding ten buttons 100 pixels high,
// one under the other: 1000 pixels of content, 700 of them out of view.
class ScrollPanelTest : public VunaTest::FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        m_pPanel = new ScrollPanel();
        ASSERT_EQ(E_SUCCESS, m_pPanel->Construct(Rectangle(40, 100, 400, 300)));
        m_pForm->AddControl(*m_pPanel);
        for (int i = 0; i < 10; ++i) {
            Button* pButton = new Button();
            pButton->Construct(Rectangle(0, i * 100, 400, 100), Osp::Base::Integer::ToString(i));
            pButton->SetActionId(200 + i);
            pButton->AddActionEventListener(m_actions);
            pButton->AddTouchEventListener(m_touches);
            m_pPanel->AddControl(*pButton);
            m_buttons.push_back(pButton);
        }
    }

    // Presses at from, moves the finger by dy in steps of 4 pixels, releases.
    void Drag(const Point& from, int dy)
    {
        m_frame.Touch(Osp::Ui::TOUCH_PRESSED, from);
        const int step = dy < 0 ? -4 : 4;
        Point finger = from;
        for (int moved = 0; moved != dy; moved += step) {
            finger.y += step;
            m_frame.Touch(Osp::Ui::TOUCH_MOVED, finger);
        }
        m_frame.Touch(Osp::Ui::TOUCH_RELEASED, finger);
    }

    ScrollPanel* m_pPanel = nullptr;  // the form's
    std::vector<Button*> m_buttons;
    RecordingActionListener m_actions;
    RecordingTouchListener m_touches;
};

TEST_F(ScrollPanelTest, TheContentScrollsWithinItsRange)
{
    EXPECT_EQ(1000, m_pPanel->GetContentHeight());
    EXPECT_EQ(700, m_pPanel->GetScrollRange());
    EXPECT_EQ(m_buttons[3], m_pPanel->GetControl(3)) << "children by index, in the order added";

    const struct {
        int set;
        int position;
    } cases[] = {{250, 250}, {-10, 0}, {701, 700}, {700, 700}};
    for (const auto& c : cases) {
        m_pPanel->SetScrollPosition(c.set);
        EXPECT_EQ(c.position, m_pPanel->GetScrollPosition()) << c.set;
    }

    // Content that shrinks pulls the position back into the new range.
    for (int i = 5; i < 10; ++i) {
        m_buttons[i]->SetShowState(false);
    }
    EXPECT_EQ(200, m_pPanel->GetScrollRange());
    EXPECT_EQ(200, m_pPanel->GetScrollPosition());
}

TEST_F(ScrollPanelTest, ADragThatBeginsOnAButtonScrollsThePanelAndPressesNothing)
{
    const Point onButton = CentreOf(*m_buttons[1]);
    Drag(onButton, -100);

    // The content follows the finger from where the panel took the drag over
    // (the slop is a whole number of the drag's steps).
    EXPECT_EQ(100 - SLOP, m_pPanel->GetScrollPosition());
    EXPECT_TRUE(m_actions.actions.empty());
    EXPECT_FALSE(m_buttons[1]->IsPressed());
    // The button heard the press and the moves before the take-over, and
    // never a release.
    ASSERT_EQ(static_cast<std::size_t>(SLOP / 4), m_touches.events.size());
    EXPECT_EQ(Osp::Ui::TOUCH_PRESSED, m_touches.events[0].status);
    for (std::size_t i = 1; i < m_touches.events.size(); ++i) {
        EXPECT_EQ(Osp::Ui::TOUCH_MOVED, m_touches.events[i].status) << i;
    }

    // Dragging down again scrolls back, but not past the top.
    Drag(onButton, 200);
    EXPECT_EQ(0, m_pPanel->GetScrollPosition());
    EXPECT_TRUE(m_actions.actions.empty());
}

TEST_F(ScrollPanelTest, AShortWobbleIsStillATapAndAPanelThatFitsDoesNotScroll)
{
    // Less than the slop: the button keeps the touch and acts.
    Drag(CentreOf(*m_buttons[0]), -(SLOP - 4));
    ASSERT_EQ(1u, m_actions.actions.size());
    EXPECT_EQ(200, m_actions.actions[0].actionId);
    EXPECT_EQ(0, m_pPanel->GetScrollPosition());

    // Content that fits: a long drag stays with the button, which acts when
    // the finger comes back onto it.
    for (int i = 3; i < 10; ++i) {
        m_buttons[i]->SetShowState(false);
    }
    ASSERT_EQ(0, m_pPanel->GetScrollRange());
    m_actions.actions.clear();
    const Point onButton = CentreOf(*m_buttons[1]);
    m_frame.Touch(Osp::Ui::TOUCH_PRESSED, onButton);
    m_frame.Touch(Osp::Ui::TOUCH_MOVED, Point(onButton.x, onButton.y - 80));
    m_frame.Touch(Osp::Ui::TOUCH_MOVED, onButton);
    m_frame.Touch(Osp::Ui::TOUCH_RELEASED, onButton);
    ASSERT_EQ(1u, m_actions.actions.size());
    EXPECT_EQ(201, m_actions.actions[0].actionId);
}

TEST_F(ScrollPanelTest, TouchesReachTheChildrenWhereTheScrollPutsThem)
{
    m_pPanel->SetScrollPosition(250);
    const Rectangle panel = m_pPanel->GetAbsoluteBounds();
    // Button 3 (content 300..400) now shows at 50..150 of the panel.
    EXPECT_EQ(Rectangle(panel.x, panel.y + 50, 400, 100), m_buttons[3]->GetAbsoluteBounds());
    m_frame.Tap(Point(panel.x + 10, panel.y + 60));
    ASSERT_EQ(1u, m_actions.actions.size());
    EXPECT_EQ(203, m_actions.actions[0].actionId);

    // Button 2 lies half out of view; only its visible half takes touches,
    // and nothing above the panel belongs to it.
    EXPECT_EQ(m_buttons[2], m_frame.GetControlAt(Point(panel.x + 10, panel.y + 10)));
    EXPECT_NE(m_buttons[2], m_frame.GetControlAt(Point(panel.x + 10, panel.y - 10)));
    EXPECT_EQ(m_buttons[5], m_frame.GetControlAt(Point(panel.x + 10, panel.y + panel.height - 5)));
    EXPECT_EQ(m_pForm, m_frame.GetControlAt(Point(panel.x + 10, panel.y + panel.height + 5)))
        << "button 6 is cut off below the panel";
}

TEST_F(ScrollPanelTest, ScrolledContentIsPaintedInsideThePanelOnly)
{
    for (Button* pButton : m_buttons) {
        pButton->SetShowState(false);
    }
    const struct {
        int y;
        Color color;
    } stripes[] = {{0, Color(200, 0, 0)}, {200, Color(0, 0, 200)}, {400, Color(0, 150, 0)}};
    for (const auto& stripe : stripes) {
        Label* pLabel = AddLabel(Rectangle(0, stripe.y, 380, 200), "", m_pPanel);
        pLabel->SetBackgroundColor(stripe.color);
    }
    ASSERT_EQ(300, m_pPanel->GetScrollRange());
    m_pPanel->SetScrollPosition(150);

    const std::unique_ptr<Bitmap> screen = Render(m_frame);
    const Rectangle panel = m_pPanel->GetAbsoluteBounds();
    EXPECT_EQ(Color(200, 0, 0), PixelAt(*screen, panel.x + 10, panel.y + 10));   // content 160
    EXPECT_EQ(Color(0, 0, 200), PixelAt(*screen, panel.x + 10, panel.y + 100));  // content 250
    EXPECT_EQ(Color(0, 150, 0), PixelAt(*screen, panel.x + 10, panel.y + 290));  // content 440
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, panel.x + 10, panel.y - 5)) << "nothing above the panel";
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, panel.x + 10, panel.y + panel.height + 5));
    // The scroll bar at the right edge marks the part in view: the middle
    // half of the content here.
    const Color bar = PixelAt(*screen, panel.x + panel.width - 3, panel.y + 150);
    EXPECT_LT(bar.GetRed(), 200);
    EXPECT_EQ(bar.GetRed(), bar.GetBlue());
    EXPECT_EQ(Color(255, 255, 255), PixelAt(*screen, panel.x + panel.width - 3, panel.y + 10));
}

TEST_F(ScrollPanelTest, TheInnermostPanelThatCanScrollTakesTheDrag)
{
    // An inner panel in the outer one's button 0 slot, holding a tall label.
    m_buttons[0]->SetShowState(false);
    ScrollPanel* pInner = new ScrollPanel();
    pInner->Construct(Rectangle(0, 0, 400, 100));
    m_pPanel->AddControl(*pInner);
    Label* pTall = AddLabel(Rectangle(0, 0, 400, 500), "", pInner);
    ASSERT_EQ(400, pInner->GetScrollRange());

    Drag(Point(CentreOf(*pInner).x, CentreOf(*pInner).y), -60);
    EXPECT_GT(pInner->GetScrollPosition(), 0);
    EXPECT_EQ(0, m_pPanel->GetScrollPosition());

    // Content that fits the inner panel: the outer one scrolls instead.
    pInner->SetScrollPosition(0);
    pTall->SetSize(400, 80);
    Drag(Point(CentreOf(*pInner).x, CentreOf(*pInner).y), -60);
    EXPECT_EQ(0, pInner->GetScrollPosition());
    EXPECT_GT(m_pPanel->GetScrollPosition(), 0);
}

}  // namespace
