// Screen changes and the hand-offs to the device's browser and phone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryScreensFixture.h"
#include "vuna/device/AppControls.h"

namespace {

using namespace TavroTest;
using Osp::Base::LogLevel;
using Tavro::QEXService;

class QEXServiceViewsTest : public LibraryScreensTest {};

// The call goes to the store's own number, else to the PHONECALL action's:
// its digits, with a leading "+" (an international number), up to an
// extension. A text without digits places no call.
TEST_F(QEXServiceViewsTest, VoiceCallDialsTheNumberWithoutItsExtension)
{
    struct Case {
        const char* addressPhone;
        const char* actionPhone;
        const char* dialled;  // "" for no call
    };
    const Case cases[] = {
        {"+1 (215) 555-0100", "999", "tel:+12155550100"},
        {"", "215-555-0199", "tel:2155550199"},
        {"+44 20 7946 0958 ext. 23", "", "tel:+442079460958"},
        {"215.555.0100 x12", "", "tel:2155550100"},
        {"215 555 0100 X 12", "", "tel:2155550100"},
        {"2155550100;ext=12", "", "tel:2155550100"},
        {"2155550100,12", "", "tel:2155550100"},
        {"(215) 555-0100 Extension 4", "", "tel:2155550100"},
        {"(Lexington Ave) 215 555 0100", "", "tel:2155550100"},  // an x inside a word is no extension
        {"ext. x", "215-555-0199", ""},
        {"+", "", ""},
        {"", "", ""},
    };
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addressPhone);
        CurrentAd().m_addressPhone = c.addressPhone;
        CurrentAd().m_actionTypePhoneCall = c.actionPhone;
        m_appControls.starts.clear();
        const bool called = Service()->MakeVoiceCall();
        if (std::string(c.dialled).empty()) {
            EXPECT_FALSE(called);
            EXPECT_TRUE(m_appControls.starts.empty());
            continue;
        }
        EXPECT_TRUE(called);
        ASSERT_EQ(1u, m_appControls.starts.size());
        EXPECT_EQ("osp.appcontrol.CALL", m_appControls.starts[0].id);
        EXPECT_EQ((std::vector<std::string>{c.dialled, "type:voice"}), m_appControls.starts[0].arguments);
    }
    EXPECT_TRUE(Sent("enduseractions").empty());
}

TEST_F(QEXServiceViewsTest, VoiceCallWithoutPhoneOnDeviceDoesNothing)
{
    StartAdCycle();
    CurrentAd().m_addressPhone = "215 555 0100";
    VunaDevice::AppControls::SetAvailable(APPCONTROL_CALL, false);
    EXPECT_FALSE(Service()->MakeVoiceCall());
    EXPECT_TRUE(m_appControls.starts.empty());
}

// The browser gets the WAP address of a rich ad when it has one, else the
// web address; the WAP preference holds for rich ads only.
TEST_F(QEXServiceViewsTest, WebViewerOpensAdAddress)
{
    struct Case {
        const char* name;
        EAdType type;
        const char* wap;
        const char* web;
        const char* argument;
        bool usesWap;
    };
    const Case cases[] = {
        {"rich ad with both", halvex, "http://wap.test/", "http://web.test/", "url:http://wap.test/", true},
        {"rich ad with web only", halvex, "", "http://web.test/", "url:http://web.test/", false},
        {"text ad with both", text, "http://wap.test/", "http://web.test/", "url:http://web.test/", false},
        {"image ad with both", image, "http://wap.test/", "http://web.test/", "url:http://web.test/", false},
        {"no address", text, "", "", "url:", false},
    };
    StartAdCycle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavro::QEXEndUserCheckinResponse& ad = CurrentAd();
        ad.m_responseType = c.type;
        ad.m_AdWapURL = c.wap;
        ad.m_AdWebURL = c.web;
        ad.m_bIsUsingWAPUrl = false;
        m_appControls.starts.clear();
        Service()->SwitchView(QEXService::WEBVIEWER_MODE);
        ASSERT_EQ(1u, m_appControls.starts.size());
        EXPECT_EQ("osp.appcontrol.BROWSER", m_appControls.starts[0].id);
        EXPECT_EQ(std::vector<std::string>{c.argument}, m_appControls.starts[0].arguments);
        EXPECT_EQ(c.usesWap, ad.m_bIsUsingWAPUrl);
        EXPECT_EQ(m_app.pMainForm, Frame()->GetCurrentForm());
    }
}

// Before a rich ad's banner was touched the library's screens do not exist:
// switching to them changes nothing. APPLICATION_MODE brings the host's
// banner form back.
TEST_F(QEXServiceViewsTest, SwitchViewToMissingScreensChangesNothing)
{
    StartAdCycle();
    ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*m_app.pPlainForm));
    const int modes[] = {QEXService::LANDINGPAGE_MODE, QEXService::COUPON_MODE, QEXService::ROUTE_MODE,
                         QEXService::LOCATE_MODE, QEXService::MANEUVER_MODE};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        m_log.Clear();
        Service()->SwitchView(mode);
        EXPECT_EQ(m_app.pPlainForm, Frame()->GetCurrentForm());
        EXPECT_TRUE(m_log.Entries().empty());
    }
    EXPECT_TRUE(m_appControls.starts.empty());

    Service()->SwitchView(QEXService::APPLICATION_MODE);
    EXPECT_EQ(m_app.pMainForm, Frame()->GetCurrentForm());
    EXPECT_TRUE(Service()->RemoveUIForm());
}

// With the screens on the frame each mode shows its own.
TEST_F(QEXServiceViewsTest, SwitchViewShowsEachScreen)
{
    ShowRichAd();
    OpenLandingPage();
    struct Case {
        int mode;
        const char* current;
    };
    const Case cases[] = {
        {QEXService::COUPON_MODE, "IDF_VOUCHER_FORM"},         {QEXService::ROUTE_MODE, "IDF_ROUTE_MAP_FORM"},
        {QEXService::LOCATE_MODE, "IDF_STORE_MAP_FORM"},       {QEXService::MANEUVER_MODE, "IDF_ROUTE_TURN_LIST_FORM"},
        {QEXService::LANDINGPAGE_MODE, "IDF_PROMO_PAGE_FORM"}, {QEXService::APPLICATION_MODE, "Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_log.Clear();
        Service()->SwitchView(c.mode);
        EXPECT_EQ(c.current, CurrentFormName());
        EXPECT_TRUE(m_log.Entries().empty());
    }
    EXPECT_TRUE(m_appControls.starts.empty());
    EXPECT_EQ(HostAndLibraryForms(), FormsOnFrame());
}

TEST_F(QEXServiceViewsTest, UnknownViewIsLogged)
{
    StartAdCycle();
    for (int mode : {-1, 7, 100}) {
        SCOPED_TRACE(mode);
        m_log.Clear();
        Service()->SwitchView(mode);
        EXPECT_TRUE(m_log.Has(LogLevel::Info, "Undefined mode"));
        EXPECT_EQ(m_app.pMainForm, Frame()->GetCurrentForm());
    }
}

}  // namespace
