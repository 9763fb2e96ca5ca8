// The landing page: what it shows of the current rich ad, which buttons it
// enables, what each button reports and where it leads, and Back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"
#include "QEXRequest.h"
#include "vuna/device/AppControls.h"

namespace {

using namespace TavroTest;
using Osp::Ui::Controls::Label;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Tavro::QEXService;

class PromoPageFormTest : public LibraryScreensTest {
protected:
    Label* NameLabel() const { return PanelChild<Label>(L"IDF_PROMO_PAGE_FORM", 0); }
    Label* PictureLabel() const { return PanelChild<Label>(L"IDF_PROMO_PAGE_FORM", 1); }
    Label* DetailsLabel() const { return PanelChild<Label>(L"IDF_PROMO_PAGE_FORM", 2); }

    // Shows the landing page again as a new display of the ad would.
    void RedisplayAsNewAd()
    {
        CurrentAd().m_bIsLandingPageDrawn = false;
        Service()->SwitchView(QEXService::LANDINGPAGE_MODE);
    }
};

// The first display, in both profiles: the advertiser's name, the landing
// picture at the profile's size, the details, and the flag that the page was
// built for this ad.
TEST_F(PromoPageFormTest, FirstDisplayShowsTheAd)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        const char* pictureSize;
        const char* panelPortrait;
        const char* panelLandscape;
    };
    const Case cases[] = {
        {SCREEN_PROFILE_HIGH, "216x216", "(0, 0, 480, 660)", "(160, 0, 480, 340)"},
        {SCREEN_PROFILE_LOW, "120x120", "(0, 0, 240, 330)", "(80, 0, 240, 170)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ProfileFolder(c.profile));
        EndDevice();
        ShowRichAd(c.profile);
        OpenLandingPage();
        EXPECT_EQ("Test Roasters", Utf8(NameLabel()->GetText()));
        EXPECT_EQ(CurrentAd().GetAdDetails(), Utf8(DetailsLabel()->GetText()));
        EXPECT_NE(std::string::npos, Utf8(DetailsLabel()->GetText()).find("Test Roasters Market St"));
        EXPECT_EQ("halvex-landing.png", Identify(PictureLabel()->GetBackgroundBitmap()));
        const Osp::Graphics::Dimension size = PictureLabel()->GetSize();
        EXPECT_EQ(c.pictureSize, std::to_string(size.width) + "x" + std::to_string(size.height));
        EXPECT_TRUE(CurrentAd().m_bIsLandingPageDrawn);

        // The picture keeps the profile's size whichever way the device
        // turns; the page's panel keeps to the screen, centred, and scrolls
        // what no longer fits.
        const auto& panel = *Screen(L"IDF_PROMO_PAGE_FORM")->GetControl(L"IDF_SCROLLPANEL");
        EXPECT_EQ(c.panelPortrait, Box(panel.GetBounds()));
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
        EXPECT_EQ(size, PictureLabel()->GetSize());
        EXPECT_EQ(c.panelLandscape, Box(panel.GetBounds()));
        EXPECT_LT(0, dynamic_cast<const Osp::Ui::Controls::ScrollPanel&>(panel).GetScrollRange());
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_PORTRAIT);
        EXPECT_EQ(size, PictureLabel()->GetSize());
        EXPECT_EQ(c.panelPortrait, Box(panel.GetBounds()));
    }
}

// A button is enabled exactly when the ad offers its action.
TEST_F(PromoPageFormTest, ButtonsFollowTheOfferedActions)
{
    struct Case {
        const char* offered;
        std::vector<std::string> enabled;
    };
    const Case cases[] = {
        {"PHONECALL , MAP , ", {"Call", "Map"}},
        {"WAPURL , ", {"Web site"}},
        {"WEBURL , ", {"Web site"}},
        {"ROUTE , COUPONCODE , ", {"Route", "Coupon"}},
        {"LANDINGPAGE , STOREINFO , SMS , ", {}},
        {"", {}},
        {"PHONECALL , WEBURL , WAPURL , MAP , ROUTE , COUPONCODE , ", {"Call", "Web site", "Map", "Route", "Coupon"}},
    };
    ShowRichAd();
    OpenLandingPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        CurrentAd().m_clickActionResponseTypes = c.offered;
        RedisplayAsNewAd();
        EXPECT_EQ(c.enabled, EnabledLandingButtons());
    }
}

// A second display of the same ad (back from the coupon, say) puts the
// picture back and touches nothing else; after Back the next display builds
// the page afresh.
TEST_F(PromoPageFormTest, SecondDisplayOfTheSameAdTouchesOnlyThePicture)
{
    ShowRichAd();
    OpenLandingPage();
    Tavro::QEXEndUserCheckinResponse& ad = CurrentAd();
    ad.m_clickActionResponseTypes = "MAP , ";
    ad.m_advertiserName = "Someone Else";
    std::swap(ad.m_pLandingPageBmp, ad.m_pCouponBmp);

    Service()->SwitchView(QEXService::LANDINGPAGE_MODE);
    EXPECT_EQ((std::vector<std::string>{"Call", "Web site", "Map", "Route", "Coupon"}), EnabledLandingButtons());
    EXPECT_EQ("Test Roasters", Utf8(NameLabel()->GetText()));
    EXPECT_EQ("halvex-coupon.png", Identify(PictureLabel()->GetBackgroundBitmap()));

    // Without a picture the second display changes nothing at all.
    std::swap(ad.m_pLandingPageBmp, ad.m_pCouponBmp);
    delete ad.m_pLandingPageBmp;
    ad.m_pLandingPageBmp = nullptr;
    Service()->SwitchView(QEXService::LANDINGPAGE_MODE);
    EXPECT_EQ("halvex-coupon.png", Identify(PictureLabel()->GetBackgroundBitmap()));

    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    OpenLandingPage();
    EXPECT_EQ((std::vector<std::string>{"Map"}), EnabledLandingButtons());
    EXPECT_EQ("Someone Else", Utf8(NameLabel()->GetText()));
}

// Each button reports its action (the store front's id for call, map and
// route, "0" for web site and coupon) and then changes the view; the call and
// the browser are handed over before their report.
TEST_F(PromoPageFormTest, EachButtonReportsThenChangesTheView)
{
    struct Case {
        const char* name;
        LandingButton button;
        bool usesWap;
        const char* offered;
        std::vector<std::string> sequence;  // reports (with the form in front) and hand-offs, in order
        const char* current;                // the form in front afterwards
    };
    const Case cases[] = {
        {"call",
         CALL,
         true,
         "PHONECALL , ",
         {"hand-off osp.appcontrol.CALL tel:+12155550100", "report PHONECALL 2001 on IDF_PROMO_PAGE_FORM"},
         "IDF_PROMO_PAGE_FORM"},
        {"web site, WAP",
         WEB_SITE,
         true,
         "WEBURL , WAPURL , ",
         {"hand-off osp.appcontrol.BROWSER url:http://wap.test/", "report WAPURL 0 on IDF_PROMO_PAGE_FORM"},
         "IDF_PROMO_PAGE_FORM"},
        {"web site, WEB offered only",
         WEB_SITE,
         true,
         "WEBURL , ",
         {"hand-off osp.appcontrol.BROWSER url:http://wap.test/", "report WEBURL 0 on IDF_PROMO_PAGE_FORM"},
         "IDF_PROMO_PAGE_FORM"},
        {"web site, WAP offered, WAP not in use",
         WEB_SITE,
         false,
         "WAPURL , ",
         {"hand-off osp.appcontrol.BROWSER url:http://wap.test/"},
         "IDF_PROMO_PAGE_FORM"},
        {"map", MAP_BUTTON, true, "MAP , ", {"report MAP 2001 on IDF_PROMO_PAGE_FORM"}, "IDF_STORE_MAP_FORM"},
        {"route", ROUTE_BUTTON, true, "ROUTE , ", {"report ROUTE 2001 on IDF_PROMO_PAGE_FORM"}, "IDF_ROUTE_MAP_FORM"},
        {"coupon", COUPON, true, "COUPONCODE , ", {"report COUPONCODE 0 on IDF_PROMO_PAGE_FORM"}, "IDF_VOUCHER_FORM"},
    };
    ShowRichAd();
    // The route request is answered (with a failure), so that nothing stays
    // on the wire between the cases.
    m_server->QueueRouteAnswer(ScriptedAnswer::Body("no route today", 500));
    std::vector<std::string> sequence;
    m_requests.inside = [this, &sequence](const std::string& uri) {
        if (Param(uri, "a") == "enduseractions") {
            sequence.push_back("report " + Param(uri, "typ") + " " + Param(uri, "sid") + " on " + CurrentFormName());
        }
    };
    m_appControls.inside = [this, &sequence] {
        const RecordingAppControls::Start& start = m_appControls.starts.back();
        sequence.push_back("hand-off " + start.id + " " + start.arguments.front());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLandingPage();
        // The landing page's own report answered: the next goes out as it is
        // made (a report waits while another is on its way).
        Settle();
        // Every button is enabled; the offered actions decide the reports.
        CurrentAd().m_clickActionResponseTypes = c.offered;
        CurrentAd().m_bIsUsingWAPUrl = c.usesWap;
        sequence.clear();

        TapLandingButton(c.button);
        EXPECT_EQ(c.sequence, sequence);
        EXPECT_EQ(c.current, CurrentFormName());

        Service()->SwitchView(QEXService::APPLICATION_MODE);
        CurrentAd().m_clickActionResponseTypes =
            "LANDINGPAGE , PHONECALL , WEBURL , WAPURL , MAP , ROUTE , COUPONCODE , ";
        CurrentAd().m_bIsLandingPageDrawn = false;
    }
    m_requests.inside = nullptr;
    m_appControls.inside = nullptr;
}

// An action is reported only when it happened: no call without a number to
// dial or a phone on the device, no web visit without an address or a
// browser. The browser still opens without an address.
TEST_F(PromoPageFormTest, NoReportForAHandOffThatDidNotHappen)
{
    struct Case {
        const char* name;
        LandingButton button;
        const char* storePhone;
        const char* webAddress;
        const wchar_t* missingApp;          // null: the device has both
        std::vector<std::string> handOffs;  // first argument of each
    };
    const Case cases[] = {
        {"a phone text without digits", CALL, "call the store", "http://web.test/", nullptr, {}},
        {"no phone on the device", CALL, "215 555 0100", "http://web.test/", APPCONTROL_CALL, {}},
        {"no address", WEB_SITE, "215 555 0100", "", nullptr, {"url:"}},
        {"no browser on the device", WEB_SITE, "215 555 0100", "http://web.test/", APPCONTROL_BROWSER, {}},
        // Both hand-offs made: reported.
        {"a call", CALL, "215 555 0100", "", nullptr, {"tel:2155550100"}},
        {"an address", WEB_SITE, "", "http://web.test/", nullptr, {"url:http://web.test/"}},
    };
    ShowRichAd();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLandingPage();
        Tavro::QEXEndUserCheckinResponse& ad = CurrentAd();
        ad.m_addressPhone = c.storePhone;
        ad.m_actionTypePhoneCall = "";
        ad.m_AdWapURL = "";
        ad.m_AdWebURL = c.webAddress;
        ad.m_bIsUsingWAPUrl = false;
        if (c.missingApp != nullptr) {
            VunaDevice::AppControls::SetAvailable(c.missingApp, false);
        }
        m_appControls.starts.clear();
        Settle();
        const std::vector<std::string> reportsBefore = ActionReports();

        TapLandingButton(c.button);
        Settle();
        std::vector<std::string> handOffs;
        for (const RecordingAppControls::Start& start : m_appControls.starts) {
            handOffs.push_back(start.arguments.front());
        }
        EXPECT_EQ(c.handOffs, handOffs);
        const bool reported = ActionReports().size() > reportsBefore.size();
        const bool madeAndAddressed = !c.handOffs.empty() && c.handOffs.front() != "url:";
        EXPECT_EQ(madeAndAddressed, reported);
        EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());

        VunaDevice::AppControls::SetAvailable(APPCONTROL_CALL, true);
        VunaDevice::AppControls::SetAvailable(APPCONTROL_BROWSER, true);
        VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    }
}

// Reports made one after the other while the server is slow to answer all
// reach it and are all answered: none cuts off the one before.
TEST_F(PromoPageFormTest, ReportsMadeWhileOthersAreOnTheirWayAllArrive)
{
    ShowRichAd();
    m_server->HoldReports(true);
    OpenLandingPage();
    TapLandingButton(COUPON);
    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    TapLandingButton(MAP_BUTTON);
    EXPECT_EQ(std::vector<std::string>{"LANDINGPAGE 2001"}, ActionReports()) << "only one report on its way";

    // The server answers each report in turn, and only then sees the next.
    for (const char* type : {"LANDINGPAGE", "COUPONCODE", "MAP"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(RunUntil([&] {
            return !m_server->GetHeld().empty() &&
                   Param(m_server->GetHeld().back()->GetRequest().target, "typ") == type;
        }));
        const std::shared_ptr<ServerConnection> exchange = m_server->GetHeld().back();
        EXPECT_FALSE(exchange->IsPeerClosed()) << "the report was cut off";
        exchange->Respond(200, ReportAnswer());
    }
    Settle();
    EXPECT_EQ((std::vector<std::string>{"LANDINGPAGE 2001", "COUPONCODE 0", "MAP 2001"}), ActionReports());
    EXPECT_EQ(3u, m_server->GetHeld().size());
    EXPECT_FALSE(m_log.Contains("TransactionFailed"));
    EXPECT_FALSE(m_log.Contains("***** Failure Response Message *****"));
}

// A report carries the ad's campaign and position and the position of the
// check-in that brought the ad.
TEST_F(PromoPageFormTest, ReportsCarryTheAdAndTheCheckin)
{
    ShowRichAd();
    OpenLandingPage();
    TapLandingButton(MAP_BUTTON);
    Settle();
    const std::string report = Sent("enduseractions").back();
    EXPECT_EQ("MAP", Param(report, "typ"));
    EXPECT_EQ("1001", Param(report, "cid"));
    EXPECT_EQ("39952600", Param(report, "lat"));
    EXPECT_EQ("-75165200", Param(report, "lon"));
    const Tavro::QEXEndUserCheckinRequest& checkin = *Service()->GetEUCheckinRequest();
    EXPECT_DOUBLE_EQ(checkin.m_reqLatitude, std::stod(Param(report, "lat_req")));
    EXPECT_DOUBLE_EQ(checkin.m_reqLongitude, std::stod(Param(report, "lon_req")));
}

// Back: the host's banner form comes back in front, the page is to be built
// afresh next time, and the library's screens leave the frame.
TEST_F(PromoPageFormTest, BackReturnsToTheHostAndRemovesTheScreens)
{
    ShowRichAd();
    OpenLandingPage();
    const std::size_t reports = Sent("enduseractions").size();

    VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
    EXPECT_EQ("Main", CurrentFormName());
    EXPECT_FALSE(CurrentAd().m_bIsLandingPageDrawn);
    EXPECT_EQ(HostForms(), FormsOnFrame());
    EXPECT_EQ(reports, Sent("enduseractions").size());
    DrainEventLoop();  // the screens are deleted once the key's event is over
    EXPECT_EQ(HostForms(), FormsOnFrame());
}

TEST_F(PromoPageFormTest, OtherActionIdsDoNothing)
{
    ShowRichAd();
    OpenLandingPage();
    const std::size_t reports = Sent("enduseractions").size();
    Tavro::PromoPageForm& page = *Service()->GetPromoPageForm();
    for (int actionId : {99, 106, -1}) {
        page.OnActionPerformed(page, actionId);
    }
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_EQ(reports, Sent("enduseractions").size());
    EXPECT_TRUE(m_appControls.starts.empty());
}

// The host may release the service while the phone takes the call (here:
// whoever watches the device's hand-offs): the landing page then reports
// nothing and touches nothing more, and the screens are gone.
TEST_F(PromoPageFormTest, ServiceReleasedDuringTheCallHandOff)
{
    ShowRichAd();
    OpenLandingPage();
    const std::size_t requests = m_requests.uris.size();
    int released = 0;
    m_appControls.inside = [&released] { released += QEXService::releaseInstance() ? 1 : 0; };

    TapLandingButton(CALL);
    m_appControls.inside = nullptr;
    EXPECT_EQ(1, released);
    EXPECT_EQ(requests, m_requests.uris.size());
    EXPECT_EQ("Main", CurrentFormName());
    EXPECT_EQ(HostForms(), FormsOnFrame());
    DrainEventLoop();
}

}  // namespace
