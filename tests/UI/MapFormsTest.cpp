// The construction of the store map, route map and maneuver list forms:
// what they take at initialisation, their keys, and the option menu.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/ui/Window.h"
#include "vuna/ui/controls/OptionMenu.h"

namespace {

using namespace TavroTest;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Osp::Ui::Controls::SOFTKEY_1;

class MapFormsTest : public LibraryScreensTest {
protected:
    void Show(const wchar_t* resourceId) { ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*Screen(resourceId))); }
    Osp::Ui::Controls::OptionMenu* ShownMenu() const
    {
        return Frame()->GetWindowCount() == 1 ? dynamic_cast<Osp::Ui::Controls::OptionMenu*>(Frame()->GetWindow(0))
                                              : nullptr;
    }
};

// Both map forms take the client area, start at zoom 16 and bind softkey 1
// to their back action; the route map also has its option key.
TEST_F(MapFormsTest, MapFormsTakeTheClientAreaAndTheirKeys)
{
    ShowRichAd();
    OpenLandingPage();
    Tavro::StoreMapForm& store = *Screen<Tavro::StoreMapForm>(L"IDF_STORE_MAP_FORM");
    EXPECT_EQ(Box(store.GetClientAreaBounds()), Box(store.m_clientArea));
    EXPECT_EQ("(0, 60, 480, 660)", Box(store.m_clientArea));
    EXPECT_EQ(16, store.m_ZoomValue);
    EXPECT_EQ(100, store.GetSoftkeyActionId(SOFTKEY_1));

    Tavro::RouteMapForm& route = *Screen<Tavro::RouteMapForm>(L"IDF_ROUTE_MAP_FORM");
    EXPECT_EQ("(0, 60, 480, 660)", Box(route.m_clientArea));
    EXPECT_EQ(16, route.m_ZoomValue);
    EXPECT_EQ(100, route.GetSoftkeyActionId(SOFTKEY_1));
    EXPECT_TRUE(route.HasOptionkey());
    EXPECT_EQ(102, route.GetOptionkeyActionId());

    // A turn takes the new client area, and the maps follow it.
    VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
    EXPECT_EQ(Box(store.GetClientAreaBounds()), Box(store.m_clientArea));
    EXPECT_EQ("(0, 60, 800, 340)", Box(store.m_clientArea));
    EXPECT_EQ("(0, 60, 800, 340)", Box(route.m_clientArea));
    EXPECT_EQ(800, Service()->GetIMapsLocate()->GetViewSize().width);
    EXPECT_EQ(340, Service()->GetIMapsRoute()->GetViewSize().height);
}

// Without map services (an account the map provider cannot use) the map
// screens do not show, nothing is reported for them, and a turn changes
// nothing on them.
TEST_F(MapFormsTest, WithoutMapServicesTheMapScreensStayAway)
{
    m_setup.clientName = L"";
    ShowRichAd();
    OpenLandingPage();
    EXPECT_EQ(nullptr, Service()->GetIMapsLocate());
    EXPECT_EQ(nullptr, Service()->GetIMapsRoute());
    EXPECT_TRUE(m_log.Contains("Initializing Map failed."));
    TapLandingButton(MAP_BUTTON);
    TapLandingButton(ROUTE_BUTTON);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    Settle();
    EXPECT_EQ(std::vector<std::string>{"LANDINGPAGE 2001"}, ActionReports());
    VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
    EXPECT_EQ("(0, 60, 480, 660)", Box(Screen<Tavro::StoreMapForm>(L"IDF_STORE_MAP_FORM")->m_clientArea));
    EXPECT_EQ("(0, 60, 480, 660)", Box(Screen<Tavro::RouteMapForm>(L"IDF_ROUTE_MAP_FORM")->m_clientArea));
}

TEST_F(MapFormsTest, StoreMapBackReturnsToTheLandingPage)
{
    ShowRichAd();
    OpenLandingPage();
    Show(L"IDF_STORE_MAP_FORM");
    Tavro::StoreMapForm& store = *Screen<Tavro::StoreMapForm>(L"IDF_STORE_MAP_FORM");
    store.OnActionPerformed(store, 101);
    EXPECT_EQ("IDF_STORE_MAP_FORM", CurrentFormName());
    VunaDevice::Screen::PressSoftkey(*Frame(), SOFTKEY_1);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
}

// The option key opens a menu with "Show Maneuvers" (one menu however often
// it is asked for), which leads to the maneuver list; Back closes the menu
// and returns to the landing page.
TEST_F(MapFormsTest, RouteMapOptionMenuAndBack)
{
    ShowRichAd();
    OpenLandingPage();
    Show(L"IDF_ROUTE_MAP_FORM");
    Tavro::RouteMapForm& route = *Screen<Tavro::RouteMapForm>(L"IDF_ROUTE_MAP_FORM");
    VunaDevice::Screen::PressOptionkey(*Frame());
    route.OnActionPerformed(route, 102);
    ASSERT_NE(nullptr, ShownMenu());
    ASSERT_EQ(1, ShownMenu()->GetItemCount());
    EXPECT_EQ("Show Maneuvers", Utf8(ShownMenu()->GetItemText(0)));

    VunaDevice::Screen::Tap(*Frame(), Centre(*ShownMenu()->GetControl(0)));
    EXPECT_EQ("IDF_ROUTE_TURN_LIST_FORM", CurrentFormName());
    EXPECT_EQ(0, Frame()->GetWindowCount());

    Show(L"IDF_ROUTE_MAP_FORM");
    VunaDevice::Screen::PressOptionkey(*Frame());
    ASSERT_NE(nullptr, ShownMenu());
    VunaDevice::Screen::PressSoftkey(*Frame(), SOFTKEY_1);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_EQ(0, Frame()->GetWindowCount());
}

// The maneuver list's back key leads to the route map.
TEST_F(MapFormsTest, TurnListBackLeadsToTheRoute)
{
    ShowRichAd();
    OpenLandingPage();
    Show(L"IDF_ROUTE_TURN_LIST_FORM");
    EXPECT_EQ(100, Screen(L"IDF_ROUTE_TURN_LIST_FORM")->GetSoftkeyActionId(SOFTKEY_1));
    VunaDevice::Screen::PressSoftkey(*Frame(), SOFTKEY_1);
    EXPECT_EQ("IDF_ROUTE_MAP_FORM", CurrentFormName());
}

// The maneuver list's labels and text measures follow the screen profile.
TEST_F(MapFormsTest, TurnListStylesItsLabelsForTheScreen)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        int startY;
        int charsPerLine;
        int nameTextSize;
        int maneuverTextSize;
    };
    for (const Case& c : {Case{SCREEN_PROFILE_LOW, 70, 22, 17, 12}, Case{SCREEN_PROFILE_HIGH, 140, 45, 30, 21}}) {
        SCOPED_TRACE(ProfileFolder(c.profile));
        EndDevice();
        ShowRichAd(c.profile);
        OpenLandingPage();
        EXPECT_EQ(c.startY, Tavro::TurnListForm::GetInstructionStartY());
        EXPECT_EQ(c.charsPerLine, Tavro::TurnListForm::GetInstructionCharsPerLine());
        const Label* pName = PanelChild<Label>(L"IDF_ROUTE_TURN_LIST_FORM", 0);
        const Label* pManeuvers = PanelChild<Label>(L"IDF_ROUTE_TURN_LIST_FORM", 1);
        ASSERT_NE(nullptr, pName);
        ASSERT_NE(nullptr, pManeuvers);
        EXPECT_EQ(c.nameTextSize, pName->GetTextSize());
        EXPECT_EQ(c.maneuverTextSize, pManeuvers->GetTextSize());
        for (const Label* pLabel : {pName, pManeuvers}) {
            EXPECT_EQ(Osp::Ui::Controls::LABEL_TEXT_STYLE_NORMAL, pLabel->GetTextStyle());
            EXPECT_EQ(Osp::Graphics::Color::COLOR_BLACK, pLabel->GetBackgroundColor());
            EXPECT_EQ(Osp::Graphics::Color::COLOR_GREY, pLabel->GetTextColor());
        }
    }
}

}  // namespace
