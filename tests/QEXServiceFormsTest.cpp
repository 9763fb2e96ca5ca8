// The library's screens on the host's frame: a touch on a rich ad's banner
// makes, builds and adds all six, a failure at any step takes every one of
// them off again, and they leave the frame with the service.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"

namespace {

using namespace TavroTest;
using Osp::Base::LogLevel;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Tavro::QEXService;

class QEXServiceFormsTest : public LibraryScreensTest {
protected:
    // The resource's text with the line holding from taken out (to null) or
    // with from replaced by to.
    std::string Edited(const std::string& id, const std::string& from, const char* to) const
    {
        std::string text = ReadFormResource(id);
        const std::string::size_type at = text.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << id << " has no " << from;
            return text;
        }
        if (to != nullptr) {
            return text.replace(at, from.size(), to);
        }
        const std::string::size_type begin = text.rfind('\n', at) + 1;
        return text.erase(begin, text.find('\n', at) + 1 - begin);
    }
};

// Both profiles: the six screens come from the app's resources for that
// screen, join the frame in their order after the host's forms, and the
// landing page shows; the ad offers LANDINGPAGE, so that is reported, with
// the ad's campaign, store front and position and the check-in's position.
TEST_F(QEXServiceFormsTest, RichAdTouchPutsTheSixScreensOnTheFrameAndShowsTheLandingPage)
{
    for (const auto profile : {SCREEN_PROFILE_HIGH, SCREEN_PROFILE_LOW}) {
        SCOPED_TRACE(ProfileFolder(profile));
        EndDevice();
        ShowRichAd(profile);
        const std::size_t before = Sent("enduseractions").size();

        TouchBanner();
        EXPECT_EQ(HostAndLibraryForms(), FormsOnFrame());
        EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
        const std::vector<std::string> sent = Sent("enduseractions");
        ASSERT_EQ(before + 1, sent.size());
        const std::string& report = sent.back();
        EXPECT_EQ("LANDINGPAGE", Param(report, "typ"));
        EXPECT_EQ("1001", Param(report, "cid"));
        EXPECT_EQ("2001", Param(report, "sid"));
        EXPECT_EQ("39952600", Param(report, "lat"));
        EXPECT_EQ("-75165200", Param(report, "lon"));
        EXPECT_EQ(Param(Sent("endusercheckin").back(), "geoLocation"),
                  Param(report, "lat_req") + "," + Param(report, "lon_req"))
            << report;
    }
}

TEST_F(QEXServiceFormsTest, LandingPageWithoutItsActionIsShownButNotReported)
{
    HalvexAdContent ad = RichAd();
    ad.actions = {{"PHONECALL", "215-555-0199"}, {"COUPONCODE", ""}};
    ShowRichAd(ad);
    TouchBanner();
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_TRUE(ActionReports().empty());
}

// Text and image ads hand their address to the browser instead; no screen of
// the library is made.
TEST_F(QEXServiceFormsTest, TextAdTouchMakesNoScreens)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();
    TouchBanner();
    ASSERT_EQ(1u, m_appControls.starts.size());
    EXPECT_EQ(std::vector<std::string>{"url:http://ads.test/hello"}, m_appControls.starts[0].arguments);
    EXPECT_EQ(HostForms(), FormsOnFrame());
    EXPECT_TRUE(Sent("enduseractions").empty());
}

// A step that fails at any screen is logged with its message, every screen
// made so far leaves the frame again, the host's form stays in front and
// nothing is reported. The next touch, with the app's resources mended,
// works.
TEST_F(QEXServiceFormsTest, AFailingStepRemovesEveryScreen)
{
    struct Case {
        const char* form;
        const char* from;  // null: the resource is missing
        const char* to;    // null: the line holding from is taken out
        const char* message;
    };
    const Case cases[] = {
        {"IDF_PROMO_PAGE_FORM", nullptr, nullptr, "PromoPageForm construct failed."},
        {"IDF_PROMO_PAGE_FORM", "IDF_SCROLLPANEL", "IDC_PANEL", "PromoPageForm as control failed."},
        {"IDF_PROMO_PAGE_FORM", "name=\"IDC_PROMO_COUPON\"", nullptr, "PromoPageForm as control failed."},
        {"IDF_BROWSER_FORM", nullptr, nullptr, "BrowserForm construct failed."},
        {"IDF_BROWSER_FORM", "IDF_BUTTON_FORWARD", "IDC_NEXT", "BrowserForm as control failed."},
        {"IDF_VOUCHER_FORM", nullptr, nullptr, "VoucherForm construct failed."},
        {"IDF_VOUCHER_FORM", "IDF_SCROLLPANEL", "IDC_PANEL", "VoucherForm as control failed."},
        {"IDF_ROUTE_MAP_FORM", nullptr, nullptr, "RouteMapForm construct failed."},
        {"IDF_STORE_MAP_FORM", nullptr, nullptr, "StoreMapForm construct failed."},
        {"IDF_ROUTE_TURN_LIST_FORM", nullptr, nullptr, "TurnListForm construct failed."},
        {"IDF_ROUTE_TURN_LIST_FORM", "name=\"IDC_TURN_LIST\"", nullptr, "TurnListForm as control failed."},
    };
    ShowRichAd();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + (c.from != nullptr ? c.from : "missing"));
        const std::string resource = ReadFormResource(c.form);
        if (c.from == nullptr) {
            std::remove(FormResourcePath(c.form).c_str());
        } else {
            WriteFormResource(c.form, Edited(c.form, c.from, c.to));
        }
        m_log.Clear();

        TouchBanner();
        EXPECT_TRUE(m_log.Has(LogLevel::Exception, c.message));
        EXPECT_EQ(HostForms(), FormsOnFrame());
        EXPECT_EQ("Main", CurrentFormName());
        EXPECT_TRUE(ActionReports().empty());
        WriteFormResource(c.form, resource);
    }
    DrainEventLoop();  // the removed screens are deleted

    TouchBanner();
    EXPECT_EQ(HostAndLibraryForms(), FormsOnFrame());
    EXPECT_EQ((std::vector<std::string>{"LANDINGPAGE 2001"}), ActionReports());
}

// A frame that takes no forms (the host passed one it never built): the
// landing page cannot join it, so it is deleted, and nothing else is made.
TEST_F(QEXServiceFormsTest, AFrameThatRefusesTheLandingPageGetsNothing)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(RichAd())));
    StartDevice();
    Osp::Ui::Controls::Frame unbuiltFrame;
    const ServiceSetup& s = m_setup;
    ASSERT_EQ(E_SUCCESS, Service()->Constructor(&m_listener, &unbuiltFrame, m_app.pMainForm, s.latitude, s.longitude,
                                                s.appId.c_str(), s.clientName.c_str(), s.clientPassword.c_str(),
                                                m_server->GetAddress().c_str(), s.countryCode.c_str(),
                                                s.keyword.c_str(), s.portraitCorner, s.landscapeCorner));
    AwaitAnswers(2);
    Settle();

    TouchBanner();
    EXPECT_TRUE(m_log.Has(LogLevel::Exception, "PromoPageForm as control failed."));
    EXPECT_FALSE(m_log.Has(LogLevel::Exception, "Removing PromoPageForm as control failed."));
    EXPECT_EQ(0, unbuiltFrame.GetControlCount());
    EXPECT_EQ(HostForms(), FormsOnFrame());
    EXPECT_TRUE(ActionReports().empty());
    EXPECT_TRUE(Service()->RemoveUIForm());
    QEXService::releaseInstance();
}

// A screen the host took off the frame behind the service's back: removal
// stops there with its message, the screens after it stay, and the next
// removal takes those.
TEST_F(QEXServiceFormsTest, RemovalStopsAtAScreenNoLongerOnTheFrame)
{
    ShowRichAd();
    OpenLandingPage();
    ASSERT_EQ(E_SUCCESS, Frame()->RemoveControl(*Screen(L"IDF_VOUCHER_FORM")));

    EXPECT_FALSE(Service()->RemoveUIForm());
    EXPECT_TRUE(m_log.Has(LogLevel::Exception, "Removing VoucherForm as control failed."));
    std::vector<std::string> expected = HostForms();
    expected.insert(expected.end(), {"IDF_ROUTE_MAP_FORM", "IDF_STORE_MAP_FORM", "IDF_ROUTE_TURN_LIST_FORM"});
    EXPECT_EQ(expected, FormsOnFrame());

    m_log.Clear();
    EXPECT_TRUE(Service()->RemoveUIForm());
    EXPECT_EQ(HostForms(), FormsOnFrame());
    EXPECT_TRUE(m_log.Entries().empty());
}

// The host brought its own form back without the landing page's Back: a
// second touch makes a fresh set of six, and the first set leaves the frame
// rather than staying there for good.
TEST_F(QEXServiceFormsTest, SecondTouchReplacesTheScreens)
{
    ShowRichAd();
    OpenLandingPage();
    const Osp::Ui::Controls::Form* pFirstLandingPage = Frame()->GetCurrentForm();
    ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*m_app.pMainForm));
    ASSERT_TRUE(Service()->SwitchForm(m_app.pMainForm));

    const std::vector<std::string> offered = EnabledLandingButtons();
    ASSERT_FALSE(offered.empty());

    TouchBanner();
    EXPECT_EQ(HostAndLibraryForms(), FormsOnFrame());
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", CurrentFormName());
    EXPECT_NE(pFirstLandingPage, Frame()->GetCurrentForm());
    EXPECT_EQ(static_cast<Osp::Ui::Controls::Form*>(Service()->GetPromoPageForm()), Frame()->GetCurrentForm());
    // The new landing page shows the whole ad, not only its picture.
    const Osp::Ui::Controls::Label* pName = PanelChild<Osp::Ui::Controls::Label>(L"IDF_PROMO_PAGE_FORM", 0);
    ASSERT_NE(nullptr, pName);
    EXPECT_EQ("Test Roasters", Utf8(pName->GetText()));
    EXPECT_EQ(offered, EnabledLandingButtons());
}

// While the landing page is in front, timed check-ins wait; once the host
// brings its own form back by its own navigation (not the page's Back), they
// go on from the next expiry.
TEST_F(QEXServiceFormsTest, TimedCheckinsGoOnWhenTheHostBringsItsFormBack)
{
    ShowRichAd();
    OpenLandingPage();
    const std::size_t checkins = CheckinsSent();
    Pass(30000);
    Pass(30000);
    EXPECT_EQ(checkins, CheckinsSent());

    ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*m_app.pMainForm));
    ASSERT_TRUE(Service()->SwitchForm(m_app.pMainForm));
    ExpectCheckinAfter(30000);
    ExpectCheckinAfter(30000);
}

// The screens hold the service, so they leave the frame with it; the host's
// banner form comes back in front when one of them was showing, and keys
// and touches afterwards reach nothing of the library (under
// AddressSanitizer a stray one shows as a use after free).
TEST_F(QEXServiceFormsTest, ReleaseTakesTheScreensOff)
{
    const char* const showing[] = {"IDF_PROMO_PAGE_FORM", "IDF_VOUCHER_FORM"};
    for (const char* screen : showing) {
        SCOPED_TRACE(screen);
        EndDevice();
        ShowRichAd();
        OpenLandingPage();
        if (std::string(screen) == "IDF_VOUCHER_FORM") {
            TapLandingButton(COUPON);
        }
        ASSERT_EQ(screen, CurrentFormName());
        const std::size_t requests = m_requests.uris.size();

        ASSERT_TRUE(QEXService::releaseInstance());
        EXPECT_EQ(HostForms(), FormsOnFrame());
        EXPECT_EQ("Main", CurrentFormName());
        DrainEventLoop();
        VunaDevice::Screen::PressSoftkey(*Frame(), Osp::Ui::Controls::SOFTKEY_1);
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_PORTRAIT);
        VunaDevice::Screen::Tap(*Frame(), Centre(*Content(m_app.pMainForm)));
        DrainEventLoop();
        EXPECT_EQ("Main", CurrentFormName());
        EXPECT_EQ(requests, m_requests.uris.size());
    }
}

// The host's own form out of front when the service goes: the screens leave
// the frame all the same, and the form in front stays.
TEST_F(QEXServiceFormsTest, ReleaseWithTheHostsOtherFormInFront)
{
    ShowRichAd();
    OpenLandingPage();
    ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*m_app.pPlainForm));
    ASSERT_TRUE(QEXService::releaseInstance());
    EXPECT_EQ(HostForms(), FormsOnFrame());
    EXPECT_EQ("Plain", CurrentFormName());
}

// The app ended first: its frame took the screens with it, and the release
// afterwards touches none of them.
TEST_F(QEXServiceFormsTest, ReleaseAfterTheAppHasEnded)
{
    ShowRichAd();
    OpenLandingPage();
    VunaDevice::Apps::Finish(m_app);
    EXPECT_TRUE(QEXService::releaseInstance());
}

}  // namespace
