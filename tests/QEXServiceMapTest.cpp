// The service's maps and routes on the device: the store map fitted around
// the store and the user, the pins over it, the route request and its
// answer, the route map's popups and line, and the reading of the ad's
// position texts.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"
#include "OpenLsRouteAnswer.h"
#include "UI/ManeuverText.h"
#include "vuna/device/Screen.h"
#include "vuna/graphics/Canvas.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/IRouteServiceProvider.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/locations/services/Route.h"
#include "vuna/ui/controls/Popup.h"
#include "vuna/uix/SensorData.h"

namespace {

using namespace TavroTest;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;
using Osp::Locations::Coordinates;
using Osp::Locations::Services::IMaps;
using Osp::Locations::Services::IRouteServiceProvider;
using Osp::Ui::Controls::Label;
using Tavro::QEXService;

class ServiceMapTest : public LibraryScreensTest {
protected:
    // The rich ad with its store at a position given in millionths.
    void ShowAdWithStoreAt(const std::string& latitude, const std::string& longitude)
    {
        HalvexAdContent ad = RichAd();
        ad.latitude = latitude;
        ad.longitude = longitude;
        ShowRichAd(ad);
        OpenLandingPage();
    }
    Tavro::StoreMapForm& StoreForm() const { return *Screen<Tavro::StoreMapForm>(L"IDF_STORE_MAP_FORM"); }
    Tavro::RouteMapForm& RouteForm() const { return *Screen<Tavro::RouteMapForm>(L"IDF_ROUTE_MAP_FORM"); }

    // The landing page's Route button, with the route host's answer queued
    // (or held, without one).
    void OpenRoute() { TapLandingButton(ROUTE_BUTTON); }
    void OpenRouteAnswered(const std::string& answer, int status = 200)
    {
        m_server->QueueRouteAnswer(ScriptedAnswer::Body(answer, status));
        OpenRoute();
        Settle();
    }
    // The title of the route map's popup as the screen shows it, "none"
    // without one.
    std::string PopupShown() const
    {
        for (int i = 0; i < Frame()->GetWindowCount(); ++i) {
            if (const auto* pPopup = dynamic_cast<const Osp::Ui::Controls::Popup*>(Frame()->GetWindow(i))) {
                return Utf8(pPopup->GetTitleText());
            }
        }
        return "none";
    }
    void TapPopupClose()
    {
        const auto* pPopup = RouteForm().GetPopup();
        ASSERT_NE(nullptr, pPopup);
        VunaDevice::Screen::Tap(*Frame(), Centre(*pPopup->GetControl(0)));
    }
    // A route provider of the test's own, for answers the service did not ask for.
    std::unique_ptr<IRouteServiceProvider> OtherProvider() const
    {
        const std::string extra = "ClientName=other;ClientPassword=x;HostUrl=" + m_server->GetAddress() + "/openls";
        return std::unique_ptr<IRouteServiceProvider>(
            dynamic_cast<IRouteServiceProvider*>(Osp::Locations::Services::ProviderManager::ConnectToServiceProviderN(
                L"Sylmorn", Osp::Locations::Services::LOC_SVC_PROVIDER_TYPE_ROUTE, extra.c_str())));
    }
    // A route request on that provider with the service as its listener,
    // cancelled at once; its id (0 when it could not be made).
    Osp::Locations::Services::RequestId AskAndCancel(IRouteServiceProvider& provider) const
    {
        Osp::Base::Collection::ArrayList waypoints;
        Coordinates a;
        Coordinates b;
        a.Set(39.95, -75.16, 0);
        b.Set(39.96, -75.15, 0);
        waypoints.Add(&a);
        waypoints.Add(&b);
        Osp::Locations::Services::RequestId id = 0;
        if (IsFailed(provider.GetRoute(waypoints, nullptr, *Service(), id))) {
            id = 0;
        }
        waypoints.RemoveAll(false);
        provider.CancelRequest(id);
        return id;
    }
    static int PixelRouteCount(const Tavro::RouteMapForm& form)
    {
        return form.GetPixelRoute() != nullptr ? form.GetPixelRoute()->GetCount() : 0;
    }
    // The lon span an area of the view's width (less the fitting margins)
    // has at a zoom level.
    static double LongitudeSpanAt(double zoom, int viewWidth)
    {
        return (viewWidth - 2 * IMaps::FIT_MARGIN) * 360.0 / (256.0 * std::pow(2.0, zoom));
    }
};

// The ad's position texts are whole millionths of a degree, signed.
TEST_F(ServiceMapTest, PositionTextsAreMillionthsOfADegree)
{
    struct Case {
        const wchar_t* text;
        float degrees;
    };
    const Case cases[] = {
        {L"40712345", 40.712345f},
        {L"-73987654", -73.987654f},
        {L"", 0.0f},
        {L"123456", 0.123456f},
        {L"50000", 0.05f},
        {L"-50000", -0.05f},
        {L"7", 0.000007f},
        {L"-123456", -0.123456f},
        {L"+1500000", 1.5f},
        {L"0", 0.0f},
        {L"abc", 0.0f},
        {L"12x45678", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_FLOAT_EQ(c.degrees, QEXService::StringToFloat(c.text));
    }
}

// The store map comes up fitted: at 16 when the store is next to the user,
// zoomed out until both show when it is far, and never below 4.
TEST_F(ServiceMapTest, StoreMapZoomsOutUntilTheStoreAndTheUserShow)
{
    struct Case {
        const char* where;
        const char* latitude;
        const char* longitude;
        int zoom;
    };
    // The user stands at 39.9526, -75.1652 (Philadelphia).
    const Case cases[] = {
        {"next door", "39952900", "-75165000", 16},
        {"Pittsburgh", "40440600", "-79995900", 6},
        {"Sydney", "-33868800", "151209300", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EndDevice();
        ShowAdWithStoreAt(c.latitude, c.longitude);
        TapLandingButton(MAP_BUTTON);
        ASSERT_EQ("IDF_STORE_MAP_FORM", CurrentFormName());
        EXPECT_EQ(c.zoom, StoreForm().m_ZoomValue);
        EXPECT_FLOAT_EQ(static_cast<float>(c.zoom), Service()->GetIMapsLocate()->GetZoomLevel());
        Settle();
        ASSERT_FALSE(ActionReports().empty());
        EXPECT_EQ("MAP 2001", ActionReports().back());
    }
}

// The drawing operations know the route and store modes only; fitting
// knows the store mode only and answers the closest zoom for another.
TEST_F(ServiceMapTest, OtherModesAreUndefined)
{
    ShowAdWithStoreAt("40440600", "-79995900");
    Osp::Graphics::Canvas canvas;
    ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, 100, 100)));
    Service()->DrawMap(QEXService::LANDINGPAGE_MODE, &canvas);
    Service()->ShowPinPoint(QEXService::LANDINGPAGE_MODE, &canvas);
    int undefined = 0;
    for (const VunaDevice::LogEntry& entry : m_log.Entries()) {
        undefined += entry.message == "Undefined mode" ? 1 : 0;
    }
    EXPECT_EQ(2, undefined);
    const float zoomBefore = Service()->GetIMapsLocate()->GetZoomLevel();
    EXPECT_EQ(16, Service()->ShowStoreFrontLocation(QEXService::ROUTE_MODE, &canvas));
    EXPECT_FLOAT_EQ(zoomBefore, Service()->GetIMapsLocate()->GetZoomLevel());
}

// Both pins stand over the store map where their places show, the store's
// tip at its place; a pin is drawn while any of it reaches into the client
// area, and not once it lies wholly to the right of it.
TEST_F(ServiceMapTest, PinsAreDrawnWhileSomeOfThemIsInTheClientArea)
{
    ShowAdWithStoreAt("39955000", "-75160000");
    TapLandingButton(MAP_BUTTON);
    IMaps& map = *Service()->GetIMapsLocate();
    const Rectangle area = StoreForm().m_clientArea;
    const Color storePin(0xFF223344);
    const Color userPin(0xFF112233);

    // A canvas wider than the client area shows what is drawn beyond it.
    const auto paint = [&](Osp::Graphics::Canvas& canvas) {
        ASSERT_EQ(E_SUCCESS, canvas.Construct(Rectangle(0, 0, area.width + 100, area.height)));
        Service()->ShowPinPoint(QEXService::LOCATE_MODE, &canvas);
    };
    const auto colourAt = [](const Osp::Graphics::Canvas& canvas, int x, int y) {
        Color colour;
        canvas.GetPixel(Point(x, y), colour);
        return colour;
    };
    Point store;
    Coordinates storePlace;
    storePlace.Set(39.955, -75.16, 0);
    ASSERT_TRUE(map.ConvertToScreen(storePlace, store));
    Point user;
    Coordinates userPlace;
    userPlace.Set(39.9526, -75.1652, 0);
    ASSERT_TRUE(map.ConvertToScreen(userPlace, user));
    {
        Osp::Graphics::Canvas canvas;
        paint(canvas);
        // The store pin's top-left corner is 2, 2 above and left of the place.
        EXPECT_EQ(storePin, colourAt(canvas, store.x - 2, store.y - 2));
        EXPECT_EQ(userPin, colourAt(canvas, user.x - 24, user.y - 24));
    }
    // The store's pin 23 pixels left of the area's edge: its last column shows.
    map.Pan(Point(-(store.x - 2) - 23, 0), false);
    ASSERT_TRUE(map.ConvertToScreen(storePlace, store));
    ASSERT_EQ(-23, store.x - 2);
    {
        Osp::Graphics::Canvas canvas;
        paint(canvas);
        EXPECT_EQ(storePin, colourAt(canvas, 0, store.y));
    }
    // Its corner at the area's width: not drawn, though the canvas reaches there.
    map.Pan(Point(area.width - (store.x - 2), 0), false);
    ASSERT_TRUE(map.ConvertToScreen(storePlace, store));
    ASSERT_EQ(area.width, store.x - 2);
    {
        Osp::Graphics::Canvas canvas;
        paint(canvas);
        EXPECT_NE(storePin, colourAt(canvas, area.width + 5, store.y + 5));
    }
}

// Route: the progress popup shows while the host works; the answer takes it
// down, fits the route map and stores the route; the request names the
// user, then the store, with the route options, the account and the
// country code.
TEST_F(ServiceMapTest, RouteIsRequestedAndItsAnswerFitsTheRouteMap)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRoute();
    EXPECT_EQ("IDF_ROUTE_MAP_FORM", CurrentFormName());
    EXPECT_EQ("Calculating Route...", PopupShown());
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 1; }));
    const std::string request = m_server->RouteRequests()[0];
    EXPECT_NE(std::string::npos, request.find("clientName=\"client7\""));
    const std::size_t start = request.find("<StartPoint>");
    const std::size_t end = request.find("<EndPoint>");
    ASSERT_NE(std::string::npos, start);
    ASSERT_NE(std::string::npos, end);
    EXPECT_NE(std::string::npos, request.substr(start, end - start).find("39.9526"));
    // The store's position is read as a float.
    EXPECT_NE(std::string::npos, request.substr(end).find("39.9529")) << request.substr(end, 80);
    for (const char* property : {"name=\"sylmorn_route_query_type\" value=\"RMAN\"",
                                 "name=\"sylmorn_route_waypoint_country_code\" value=\"US\"",
                                 "name=\"sylmorn_route_geometry_zoom_level\" value=\"16\"",
                                 "name=\"configuration\" value=\"global-mobile\""}) {
        EXPECT_NE(std::string::npos, request.find(property)) << property;
    }
    EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());
    EXPECT_EQ((std::vector<std::string>{"LANDINGPAGE 2001", "ROUTE 2001"}), ActionReports());
}

// The route map fits the route's area: the fitted zoom level truncated, and
// at most 16 (the view is set back to 16 when it fitted closer).
TEST_F(ServiceMapTest, RouteMapZoomIsTheFittedLevelTruncatedAndAtMost16)
{
    struct Case {
        double fittedZoom;
        int formZoom;
        float viewZoom;
    };
    for (const Case& c : {Case{9.9, 9, 9.9f}, Case{17.6, 16, 16.0f}}) {
        SCOPED_TRACE(c.fittedZoom);
        EndDevice();
        ShowAdWithStoreAt("39953000", "-75160500");
        RouteAnswerContent route;
        const double span = LongitudeSpanAt(c.fittedZoom, RouteForm().m_clientArea.width);
        route.boxCorner1 = {39.9525, -75.1655};
        route.boxCorner2 = {39.95251, -75.1655 + span};
        OpenRouteAnswered(RouteAnswer(route));
        ASSERT_NE(nullptr, Service()->GetCalculatedRoute());
        EXPECT_EQ("none", PopupShown());
        EXPECT_EQ(c.formZoom, RouteForm().m_ZoomValue);
        EXPECT_NEAR(c.viewZoom, Service()->GetIMapsRoute()->GetZoomLevel(), 0.01);
    }
}

// Answers the host could not give, could not be read or did not give in
// time show the failure popup and leave no route.
TEST_F(ServiceMapTest, FailedRoutesShowTheFailurePopup)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRouteAnswered("<no route here", 200);
    EXPECT_EQ("Route Calculation Failed...", PopupShown());
    EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());
    EXPECT_TRUE(m_log.Contains("Route Calculation Failed."));

    // Back and Route again: the host stays silent until the time-out.
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("none", PopupShown());
    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 2; }));
    EXPECT_EQ("Calculating Route...", PopupShown());
    Pass(19999);
    DrainEventLoop();
    EXPECT_EQ("Calculating Route...", PopupShown());
    Pass(1);
    ASSERT_TRUE(RunUntil([&] { return PopupShown() != "Calculating Route..."; }));
    EXPECT_EQ("Route Calculation Failed...", PopupShown());

    // A failure that comes after the user went back shows no popup over
    // the landing page.
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 3; }));
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    ASSERT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    m_server->GetHeld().back()->Respond(500, "host down");
    Settle();
    EXPECT_EQ("none", PopupShown());
    EXPECT_EQ(0, Frame()->GetWindowCount());

    // A route without an area is no route either: the wait ends with the
    // failure notice.
    RouteAnswerContent noBox;
    noBox.withBox = false;
    OpenRouteAnswered(RouteAnswer(noBox));
    EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());
    EXPECT_TRUE(m_log.Contains("Route bounding box is null."));
    EXPECT_EQ("Route Calculation Failed...", PopupShown());
}

// A success that brings nothing to show ends the wait as a failure does,
// whatever the route service handed over.
TEST_F(ServiceMapTest, ASuccessWithoutAUsableRouteShowsTheFailurePopup)
{
    struct Case {
        const char* name;
        bool withList;
        bool withEntry;
        const char* logged;
    };
    const Case cases[] = {
        {"no list", false, false, "Route Calculation Failed."},
        {"an empty list", true, false, "Route Calculation Failed."},
        {"something else than a route first", true, true, "Retrieved route at index(0) is null."},
    };
    ShowAdWithStoreAt("39953000", "-75160500");
    std::unique_ptr<IRouteServiceProvider> pOther = OtherProvider();
    ASSERT_NE(nullptr, pOther);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRoute();
        ASSERT_EQ("Calculating Route...", PopupShown());
        // Route providers number their requests in order, so the service's
        // outstanding request is the one just before this other one.
        const Osp::Locations::Services::RequestId otherId = AskAndCancel(*pOther);
        ASSERT_NE(0u, otherId);

        Osp::Base::Collection::ArrayList* pRoutes = c.withList ? new Osp::Base::Collection::ArrayList() : nullptr;
        if (c.withEntry) {
            pRoutes->Add(new Coordinates());
        }
        m_log.Clear();
        Service()->OnRouteReceivedN(otherId - 1, *pOther, pRoutes, E_SUCCESS, L"", L"");
        EXPECT_EQ("Route Calculation Failed...", PopupShown());
        EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());
        EXPECT_TRUE(m_log.Contains(c.logged));
        VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    }
}

// A route that cannot even be asked for ends the wait at once with the
// failure notice, instead of "Calculating Route..." for good.
TEST_F(ServiceMapTest, ARouteThatCannotBeAskedForShowsTheFailurePopup)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    VunaDevice::Network::Faults().submit = E_NETWORK_UNAVAILABLE;
    OpenRoute();
    VunaDevice::Network::ResetFaults();
    EXPECT_EQ("IDF_ROUTE_MAP_FORM", CurrentFormName());
    EXPECT_EQ("Route Calculation Failed...", PopupShown());
    EXPECT_TRUE(m_log.Contains("Getting Route failed. Propagated."));
    Settle();
    EXPECT_TRUE(m_server->RouteRequests().empty());

    // Back and Route again, the network back: the route comes.
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    OpenRouteAnswered(RouteAnswer(RouteAnswerContent()));
    EXPECT_EQ("none", PopupShown());
    EXPECT_NE(nullptr, Service()->GetCalculatedRoute());
}

// The answer to a route asked for an earlier ad never becomes the route of
// the ad that replaced it.
TEST_F(ServiceMapTest, ARouteAnswerForAnEarlierAdIsDropped)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 1; }));
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    ASSERT_EQ("Main", CurrentFormName());

    // The next rich ad, for a store elsewhere, and its landing page.
    HalvexAdContent next = RichAd();
    next.campaignId = "1002";
    next.latitude = "40712345";
    next.longitude = "-74005000";
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(next)));
    const int answers = AnswersHandled();
    Service()->SendEndUserCheckinRequest(40.7, -74.0, L"coffee");
    AwaitAnswers(answers + 1);
    Settle();
    ASSERT_EQ("1002", CurrentAd().m_campaignId);
    OpenLandingPage();

    // The first ad's route comes now: nobody waits for it any more.
    m_server->GetHeld().back()->Respond(200, RouteAnswer(RouteAnswerContent()));
    Settle();
    EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());

    // The new ad's own route is asked for and shown.
    OpenRouteAnswered(RouteAnswer(RouteAnswerContent()));
    ASSERT_EQ(2u, m_server->RouteRequests().size());
    EXPECT_NE(std::string::npos, m_server->RouteRequests()[1].find("40.7123")) << "the route leads to the new store";
    EXPECT_NE(nullptr, Service()->GetCalculatedRoute());
}

// An ad whose store has no position (the answer left it out, or said 0, 0)
// offers no map and no route: the buttons stay off, and neither screen nor
// request nor report comes of them.
TEST_F(ServiceMapTest, AStoreWithoutAPositionHasNoMapAndNoRoute)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        bool located;
    };
    const Case cases[] = {
        {"0", "0", false}, {"", "", false}, {"0", "30000000", true},  // on the equator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + ", " + c.longitude);
        EndDevice();
        ShowAdWithStoreAt(c.latitude, c.longitude);
        Settle();
        const std::size_t reports = ActionReports().size();
        const std::size_t routeRequests = m_server->RouteRequests().size();
        const std::vector<std::string> offered = EnabledLandingButtons();
        EXPECT_EQ(c.located, std::find(offered.begin(), offered.end(), "Map") != offered.end());
        EXPECT_EQ(c.located, std::find(offered.begin(), offered.end(), "Route") != offered.end());
        EXPECT_EQ(c.located, Service()->HasStoreLocation());
        if (c.located) {
            continue;
        }
        // Even when asked directly (the locate and route buttons' actions).
        Tavro::PromoPageForm& page = *Service()->GetPromoPageForm();
        page.OnActionPerformed(page, 103);
        page.OnActionPerformed(page, 102);
        Service()->SwitchView(QEXService::LOCATE_MODE);
        Service()->SwitchView(QEXService::ROUTE_MODE);
        Settle();
        EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
        EXPECT_EQ(reports, ActionReports().size());
        EXPECT_EQ(routeRequests, m_server->RouteRequests().size());
    }
}

// A maneuver whose instruction is absurdly long (a route answer may hold one
// of any length under its size limit) is cut with an ellipsis: the list
// stays a list.
TEST_F(ServiceMapTest, AnOverlongInstructionIsCutInTheManeuverList)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    RouteAnswerContent route;
    std::string longInstruction;
    while (longInstruction.size() < 600 * 1000) {
        longInstruction += "Continue straight ahead ";
    }
    route.maneuvers = {{longInstruction, 100}, {"Arrive at your destination", 0}};
    OpenRouteAnswered(RouteAnswer(route));
    ASSERT_NE(nullptr, Service()->GetCalculatedRoute());
    Service()->SwitchView(QEXService::MANEUVER_MODE);
    ASSERT_EQ("IDF_ROUTE_TURN_LIST_FORM", CurrentFormName());

    const Label* pList = PanelChild<Label>(L"IDF_ROUTE_TURN_LIST_FORM", 1);
    ASSERT_NE(nullptr, pList);
    const std::u16string text = pList->GetText().ToU16String();
    const std::size_t cut = text.find(u'\u2026');
    ASSERT_NE(std::u16string::npos, cut);
    EXPECT_LT(cut, Tavro::MAX_INSTRUCTION_CHARS + 20) << "the cut comes after the bounded instruction and its lines";
    EXPECT_LT(text.size(), 1000u);
    EXPECT_NE(std::u16string::npos, text.find(u"Arrive at your destination\n 0 m"));
}

// Closing the progress popup: a failure then shows nothing, a success still
// gives the route. An answer to another request changes nothing at all.
TEST_F(ServiceMapTest, ClosedPopupsAndOtherRequestsAnswersChangeNothingOnTheForm)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 1; }));

    std::unique_ptr<IRouteServiceProvider> pOther = OtherProvider();
    ASSERT_NE(nullptr, pOther);
    const Osp::Locations::Services::RequestId otherId = AskAndCancel(*pOther);
    ASSERT_NE(0u, otherId);
    auto* pRoutes = new Osp::Base::Collection::ArrayList();
    auto* pRoute = new Osp::Locations::Services::Route();
    Osp::Locations::RectangleGeographicArea area;
    area.Set(39.95, -75.17, 39.96, -75.15);
    pRoute->SetGeographicArea(area);
    pRoutes->Add(pRoute);
    Service()->OnRouteReceivedN(otherId, *pOther, pRoutes, E_SUCCESS, L"", L"");
    EXPECT_EQ("Calculating Route...", PopupShown());
    EXPECT_EQ(nullptr, Service()->GetCalculatedRoute());

    TapPopupClose();
    EXPECT_EQ("none", PopupShown());
    m_server->GetHeld().back()->Respond(500, "host down");
    Settle();
    EXPECT_EQ("none", PopupShown());

    // Route again (no route yet): a new progress popup, closed, then a route.
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 2; }));
    EXPECT_EQ("Calculating Route...", PopupShown());
    TapPopupClose();
    m_server->GetHeld().back()->Respond(200, RouteAnswer(RouteAnswerContent()));
    Settle();
    EXPECT_EQ("none", PopupShown());
    EXPECT_NE(nullptr, Service()->GetCalculatedRoute());
}

// The route's line: points on the pixel of the point before collapse, and
// a route on one pixel draws no line at all.
TEST_F(ServiceMapTest, RouteLineCollapsesPointsOnOnePixel)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> line;
        int points;
    };
    const Case cases[] = {
        {"three places, the second on the first's pixel",
         {{39.9525, -75.1655}, {39.9525000001, -75.1655000001}, {39.9530, -75.1605}},
         2},
        {"all on one pixel", {{39.9525, -75.1655}, {39.9525000001, -75.1655}}, 0},
        {"three places apart", {{39.9525, -75.1655}, {39.9530, -75.1655}, {39.9530, -75.1605}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndDevice();
        ShowAdWithStoreAt("39953000", "-75160500");
        RouteAnswerContent route;
        route.line = c.line;
        OpenRouteAnswered(RouteAnswer(route));
        ASSERT_NE(nullptr, Service()->GetCalculatedRoute());
        Tavro::RouteMapForm& form = RouteForm();
        form.DrawRouteGeometry(nullptr);
        EXPECT_EQ(c.points, PixelRouteCount(form));
        EXPECT_EQ(c.points == 0, form.GetPixelRoute() == nullptr);
    }
}

// The form keeps the route's line from one paint to the next while the map
// stays, follows a pan, and lets it go when a route answer comes.
TEST_F(ServiceMapTest, TheRouteLineIsKeptWhileTheMapStays)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRouteAnswered(RouteAnswer(RouteAnswerContent()));
    ASSERT_NE(nullptr, Service()->GetCalculatedRoute());
    Tavro::RouteMapForm& form = RouteForm();
    IMaps& map = *Service()->GetIMapsRoute();
    const Osp::Base::Collection::IList& geometry = *Service()->GetCalculatedRoute()->GetGeometry();
    const auto firstPoint = [&form] {
        const auto* pPoint = dynamic_cast<const Point*>(form.GetPixelRoute()->GetAt(0));
        return pPoint != nullptr ? *pPoint : Point(-1, -1);
    };
    Point start;
    ASSERT_TRUE(map.ConvertToScreen(*static_cast<const Coordinates*>(geometry.GetAt(0)), start));

    form.DrawRouteGeometry(nullptr);
    const Osp::Base::Collection::IList* pKept = form.GetPixelRoute();
    ASSERT_NE(nullptr, pKept);
    EXPECT_EQ(start, firstPoint());
    form.DrawRouteGeometry(nullptr);
    EXPECT_EQ(pKept, form.GetPixelRoute());

    map.Pan(Point(40, 25), false);
    form.DrawRouteGeometry(nullptr);
    ASSERT_NE(nullptr, form.GetPixelRoute());
    EXPECT_EQ(Point(start.x + 40, start.y + 25), firstPoint());

    form.HandleCalculatedRoute(true);
    EXPECT_EQ(nullptr, form.GetPixelRoute());
    form.DrawRouteGeometry(nullptr);
    EXPECT_EQ(Point(start.x + 40, start.y + 25), firstPoint());
}

// The route map on screen: the red line between the two pins, over the map.
TEST_F(ServiceMapTest, RouteMapShowsTheRedLineAndBothPins)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRouteAnswered(RouteAnswer(RouteAnswerContent()));
    std::unique_ptr<Osp::Graphics::Bitmap> pScreen(VunaDevice::Screen::RenderN(*Frame()));
    ASSERT_NE(nullptr, pScreen);
    const Osp::Locations::Services::Route& route = *Service()->GetCalculatedRoute();
    IMaps& map = *Service()->GetIMapsRoute();
    const Rectangle area = RouteForm().m_clientArea;
    // The middle of the line's last leg, and each pin's middle.
    Coordinates legMiddle;
    legMiddle.Set(39.9530, -75.1630, 0);
    Point onLine;
    Point start;
    Point destination;
    ASSERT_TRUE(map.ConvertToScreen(legMiddle, onLine));
    ASSERT_TRUE(map.ConvertToScreen(route.GetStartingPoint(), start));
    ASSERT_TRUE(map.ConvertToScreen(route.GetDestinationPoint(), destination));
    const auto screenColour = [&](const Point& p) {
        Color colour;
        pScreen->GetPixel(area.x + p.x, area.y + p.y, colour);
        return colour;
    };
    EXPECT_EQ(Color::COLOR_RED, screenColour(onLine));
    EXPECT_EQ(Color(0xFF112233), screenColour(Point(start.x - 24 + 12, start.y - 24 + 12)));
    EXPECT_EQ(Color(0xFF223344), screenColour(Point(destination.x - 2 + 12, destination.y - 2 + 12)));
}

// Drags pan the map with the finger; double and long presses step the zoom
// within 4..16; each redraws the map.
TEST_F(ServiceMapTest, GesturesPanAndZoomTheStoreMap)
{
    ShowAdWithStoreAt("40440600", "-79995900");
    TapLandingButton(MAP_BUTTON);
    Tavro::StoreMapForm& form = StoreForm();
    IMaps& map = *Service()->GetIMapsLocate();
    ASSERT_EQ(6, form.m_ZoomValue);

    Coordinates store;
    store.Set(40.4406, -79.9959, 0);
    Point before;
    ASSERT_TRUE(map.ConvertToScreen(store, before));
    const Point press(200, 300);
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_PRESSED, press);
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_MOVED, Point(230, 310));
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_MOVED, Point(250, 290));
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_RELEASED, Point(250, 290));
    Point after;
    ASSERT_TRUE(map.ConvertToScreen(store, after));
    EXPECT_EQ(Point(before.x + 50, before.y - 10), after);

    for (int i = 0; i < 12; ++i) {
        VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_DOUBLE_PRESSED, press);
    }
    EXPECT_EQ(16, form.m_ZoomValue);
    EXPECT_FLOAT_EQ(16.0f, map.GetZoomLevel());
    for (int i = 0; i < 14; ++i) {
        VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_LONG_PRESSED, press);
    }
    EXPECT_EQ(4, form.m_ZoomValue);
    EXPECT_FLOAT_EQ(4.0f, map.GetZoomLevel());
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_FOCUS_OUT, press);
    EXPECT_EQ(5, form.m_ZoomValue);
    VunaDevice::Screen::Touch(*Frame(), Osp::Ui::TOUCH_FOCUS_IN, press);
    EXPECT_EQ(4, form.m_ZoomValue);

    // Showing the map again fits it afresh, whatever the gestures did.
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    TapLandingButton(MAP_BUTTON);
    EXPECT_EQ(6, form.m_ZoomValue);
}

// Map pictures that arrive redraw the map form showing that map, and only it.
TEST_F(ServiceMapTest, MapContentRedrawsTheMapFormOnScreen)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    TapLandingButton(MAP_BUTTON);
    DrainEventLoop();
    std::unique_ptr<Osp::Graphics::Bitmap>(VunaDevice::Screen::RenderN(*Frame()));
    ASSERT_FALSE(StoreForm().IsDrawPending());
    Service()->OnMapContentUpdated(*Service()->GetIMapsRoute());
    EXPECT_FALSE(StoreForm().IsDrawPending());
    Service()->OnMapContentUpdated(*Service()->GetIMapsLocate());
    EXPECT_TRUE(StoreForm().IsDrawPending());
}

// The option menu's "Show Maneuvers" lists the turns with their lengths in
// a label as tall as its text; back leads to the route map (fitted again,
// no popup), then to the landing page.
TEST_F(ServiceMapTest, ManeuverListShowsTheTurnsAndBackLeadsHome)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    OpenRouteAnswered(RouteAnswer(RouteAnswerContent()));
    VunaDevice::Screen::PressOptionkey(*Frame());
    ASSERT_EQ(1, Frame()->GetWindowCount());
    VunaDevice::Screen::Tap(*Frame(), Centre(*Frame()->GetWindow(0)->GetControl(0)));
    ASSERT_EQ("IDF_ROUTE_TURN_LIST_FORM", CurrentFormName());
    const Label* pList = PanelChild<Label>(L"IDF_ROUTE_TURN_LIST_FORM", 1);
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ("Head north on Broad Street\n 55 m\n\nTurn right onto Market Street\n 395 m\n\n"
              "Arrive at your destination\n 0 m\n\n",
              Utf8(pList->GetText()));
    // Three one-line maneuvers on the large screen: 140 + 3 x (20 + 4 x 20).
    EXPECT_EQ(440, pList->GetSize().height);

    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("IDF_ROUTE_MAP_FORM", CurrentFormName());
    EXPECT_EQ("none", PopupShown());
    EXPECT_EQ(1u, m_server->RouteRequests().size());
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
}

// Without a route the list keeps what it showed; back from a route map with
// its menu and a popup open takes both away.
TEST_F(ServiceMapTest, NoRouteLeavesTheListAndBackClosesMenuAndPopup)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    Tavro::TurnListForm& list = *Screen<Tavro::TurnListForm>(L"IDF_ROUTE_TURN_LIST_FORM");
    Label* pList = PanelChild<Label>(L"IDF_ROUTE_TURN_LIST_FORM", 1);
    pList->SetText(L"before");
    const int height = pList->GetSize().height;
    EXPECT_FALSE(list.DrawInstructionInfo());
    EXPECT_EQ("before", Utf8(pList->GetText()));
    EXPECT_EQ(height, pList->GetSize().height);

    OpenRoute();
    VunaDevice::Screen::PressOptionkey(*Frame());
    EXPECT_EQ(2, Frame()->GetWindowCount());
    EXPECT_NE(nullptr, RouteForm().GetPopup());
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_EQ(0, Frame()->GetWindowCount());
    EXPECT_EQ(nullptr, RouteForm().GetPopup());
}

// A GPS reading becomes the device's current position, which the route
// starts from once the host has the service use it (persistence mode);
// failed readings change nothing.
TEST_F(ServiceMapTest, GpsReadingsBecomeTheCurrentPosition)
{
    ShowAdWithStoreAt("39953000", "-75160500");
    ASSERT_TRUE(Service()->SetPersistenceMode(39.9526, -75.1652, L"coffee"));
    const auto reading = [](float latitude, float longitude) {
        Osp::Uix::SensorData data(Osp::Uix::SENSOR_TYPE_GPS);
        data.SetValue(Osp::Uix::GPS_DATA_KEY_LATITUDE, latitude);
        data.SetValue(Osp::Uix::GPS_DATA_KEY_LONGITUDE, longitude);
        data.SetValue(Osp::Uix::GPS_DATA_KEY_ALTITUDE, 12.0f);
        return data;
    };
    Osp::Uix::SensorData moved = reading(39.9601f, -75.1702f);
    Service()->OnDataReceived(Osp::Uix::SENSOR_TYPE_GPS, moved, E_SUCCESS);
    Osp::Uix::SensorData failed = reading(10.0f, 10.0f);
    Service()->OnDataReceived(Osp::Uix::SENSOR_TYPE_GPS, failed, E_FAILURE);
    EXPECT_TRUE(m_log.Contains("OnDataReceived: Get GPS Sensor Data"));

    OpenRoute();
    ASSERT_TRUE(RunUntil([&] { return m_server->RouteRequests().size() == 1; }));
    const std::string request = m_server->RouteRequests()[0];
    const std::size_t start = request.find("<StartPoint>");
    ASSERT_NE(std::string::npos, start);
    EXPECT_NE(std::string::npos, request.substr(start, 80).find("39.960")) << request.substr(start, 80);
}

}  // namespace
