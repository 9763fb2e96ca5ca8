// The service singleton: creation, setup with the host's arguments, the
// screen profile it picks, and teardown.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceTestFixture.h"
#include "vuna/device/Apps.h"
#include "vuna/device/Screen.h"
#include "vuna/locations/services/IMaps.h"

namespace {

using namespace TavroTest;
using Osp::Base::LogLevel;
using Osp::Ui::ORIENTATION_LANDSCAPE;
using Osp::Ui::ORIENTATION_PORTRAIT;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Tavro::QEXService;

const char* const NEEDS_FRAME_AND_FORM = "Constructor needs the application frame and a form for the banner.";

class QEXServiceLifecycleTest : public ServiceTest {
protected:
    // The first ad is an image ad whose picture the server holds back; its
    // download has started.
    void ShowImageAdWithPictureHeld()
    {
        m_server->HoldPicture("/images/ad.png");
        m_server->QueueCheckinAnswer(
            ScriptedAnswer::Body(ImageAd(m_server->GetAddress() + "/images/ad.png", "Bikes", "http://ads.test/bikes")));
        StartDevice();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        AwaitAnswers(2);
        ASSERT_TRUE(RunUntil([&] { return m_server->PictureRequests("/images/ad.png") == 1; }));
        ASSERT_EQ(1u, m_server->GetHeld().size());
    }
};

TEST_F(QEXServiceLifecycleTest, GetInstanceGivesOneObjectUntilReleased)
{
    StartDevice();
    QEXService* pFirst = QEXService::getInstance();
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, QEXService::getInstance());

    pFirst->AD_TIMER_VALUE = 1234;
    EXPECT_TRUE(QEXService::releaseInstance());
    EXPECT_FALSE(QEXService::releaseInstance());

    QEXService* pSecond = QEXService::getInstance();
    ASSERT_NE(nullptr, pSecond);
    EXPECT_EQ(60000, pSecond->AD_TIMER_VALUE);
    EXPECT_EQ(nullptr, pSecond->m_pEUCheckinRes);
    EXPECT_EQ(nullptr, pSecond->m_EUCheckinReq);
    EXPECT_EQ(nullptr, pSecond->GetAppForm());
}

TEST_F(QEXServiceLifecycleTest, ReleaseWithoutInstanceIsFalse)
{
    EXPECT_FALSE(QEXService::releaseInstance());
}

// What the argument check lets through: all three pointers null and the five
// account strings empty is refused whatever the keyword; one non-empty string
// passes the check (the missing frame and form are refused next).
TEST_F(QEXServiceLifecycleTest, ArgumentCheckIgnoresKeyword)
{
    struct Case {
        const char* name;
        const wchar_t* appId;
        const wchar_t* clientName;
        const wchar_t* clientPassword;
        const wchar_t* url;
        const wchar_t* countryCode;
        const wchar_t* keyword;
        bool passesCheck;
    };
    const Case cases[] = {
        {"nothing", L"", L"", L"", L"", L"", L"", false},
        {"keyword only", L"", L"", L"", L"", L"", L"coffee", false},
        {"app id", L"app42", L"", L"", L"", L"", L"", true},
        {"client name", L"", L"client7", L"", L"", L"", L"", true},
        {"client password", L"", L"", L"pw", L"", L"", L"", true},
        {"server address", L"", L"", L"", L"http://127.0.0.1:1", L"", L"", true},
        {"country code", L"", L"", L"", L"", L"US", L"", true},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        const result r =
            Service()->Constructor(nullptr, nullptr, nullptr, 1, 2, c.appId, c.clientName, c.clientPassword, c.url,
                                   c.countryCode, c.keyword, Osp::Graphics::Point(0, 0), Osp::Graphics::Point(0, 0));
        EXPECT_EQ(E_INVALID_ARG, r);
        EXPECT_EQ(c.passesCheck, m_log.Has(LogLevel::Exception, NEEDS_FRAME_AND_FORM));
        EXPECT_TRUE(Sent("sdkconfigxml").empty());
        EXPECT_EQ(nullptr, Service()->m_pEUCheckinRes);
        EXPECT_EQ(0, m_app.pMainForm->GetControlCount());
    }
}

// The host is to pass all three; the listener alone may be missing.
TEST_F(QEXServiceLifecycleTest, FrameAndFormAreRequired)
{
    struct Case {
        const char* name;
        bool withListener, withFrame, withForm;
        result expected;
    };
    const Case cases[] = {
        {"no frame", true, false, true, E_INVALID_ARG},
        {"no form", true, true, false, E_INVALID_ARG},
        {"no listener", false, true, true, E_SUCCESS},
    };
    StartDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_setup.withListener = c.withListener;
        m_setup.withFrame = c.withFrame;
        m_setup.withForm = c.withForm;
        EXPECT_EQ(c.expected, ConstructService());
        EXPECT_EQ(c.expected == E_SUCCESS, Service()->m_pEUCheckinRes != nullptr);
        EXPECT_EQ(c.expected == E_SUCCESS, !Sent("sdkconfigxml").empty());
        EXPECT_EQ(c.expected == E_SUCCESS ? 3 : 0, m_app.pMainForm->GetControlCount());
        EXPECT_TRUE(QEXService::releaseInstance());
    }
}

TEST_F(QEXServiceLifecycleTest, SetupSendsConfigurationRequestAndBuildsBanner)
{
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    ASSERT_EQ(E_SUCCESS, ConstructService());

    const std::vector<std::string> config = Sent("sdkconfigxml");
    ASSERT_EQ(1u, config.size());
    EXPECT_EQ(0u, config[0].rfind(m_server->GetAddress() + "/rest/ad/xml?a=sdkconfigxml&", 0)) << config[0];
    EXPECT_EQ("client7", Param(config[0], "clientName"));
    EXPECT_EQ("app42-SvcTestApp-1.2.3", Param(config[0], "partnerName"));
    EXPECT_EQ(0u, CheckinsSent());
    EXPECT_EQ(60000, Service()->AD_TIMER_VALUE);
    EXPECT_TRUE(RunUntil([&] { return m_server->Received("sdkconfigxml").size() == 1; }));

    const Tavro::QEXEndUserCheckinRequest& request = *Service()->m_EUCheckinReq;
    EXPECT_EQ("coffee", request.m_keyword);
    EXPECT_DOUBLE_EQ(39.9526, request.m_reqLatitude);
    EXPECT_DOUBLE_EQ(-75.1652, request.m_reqLongitude);
    EXPECT_EQ(m_server->GetAddress(), request.m_url);
    EXPECT_EQ("356938035643809", request.m_deviceSerialNum);
    EXPECT_EQ(m_app.pMainForm, Service()->GetAppForm());
    EXPECT_EQ(Frame(), Service()->GetAppFrame());

    // Panel, content label and button, in that order, on the host's form.
    ASSERT_EQ(3, m_app.pMainForm->GetControlCount());
    EXPECT_EQ(Panel(m_app.pMainForm), m_app.pMainForm->GetControl(0));
    EXPECT_EQ(Content(m_app.pMainForm), m_app.pMainForm->GetControl(1));
    EXPECT_EQ(BannerButton(m_app.pMainForm), m_app.pMainForm->GetControl(2));
    EXPECT_EQ(QEXService::AD_BANNER_BROWSER_BUTTON, BannerButton(m_app.pMainForm)->GetActionId());

    // The map services: both views of the host form's client area, the
    // route map at zoom 12 on the user.
    EXPECT_FALSE(m_log.Has(LogLevel::Info, "Initializing Map failed."));
    ASSERT_NE(nullptr, Service()->GetIMapsLocate());
    ASSERT_NE(nullptr, Service()->GetIMapsRoute());
    EXPECT_EQ(m_app.pMainForm->GetClientAreaBounds().width, Service()->GetIMapsRoute()->GetViewSize().width);
    EXPECT_EQ(m_app.pMainForm->GetClientAreaBounds().height, Service()->GetIMapsLocate()->GetViewSize().height);
    EXPECT_FLOAT_EQ(12.0f, Service()->GetIMapsRoute()->GetZoomLevel());
    EXPECT_NEAR(m_setup.latitude, Service()->GetIMapsRoute()->GetCenter().GetLatitude(), 1e-6);
    EXPECT_NEAR(m_setup.longitude, Service()->GetIMapsRoute()->GetCenter().GetLongitude(), 1e-6);
}

// Missing pictures leave their places empty and setup succeeds.
TEST_F(QEXServiceLifecycleTest, MissingBuiltInPicturesAreNotFatal)
{
    KeepOnlyPictures({"BrowserButton-Pressed-131x59.png"});
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();

    const Osp::Ui::Controls::Button* pButton = BannerButton(m_app.pMainForm);
    EXPECT_EQ("none", Identify(pButton->GetNormalBackgroundBitmap()));
    EXPECT_EQ("BrowserButton-Pressed-131x59.png", Identify(pButton->GetPressedBackgroundBitmap()));
    EXPECT_EQ("Hello", Utf8(Content(m_app.pMainForm)->GetText()));
}

// A server that cannot be reached at setup: the configuration never
// arrives, yet the rotation timer brings the first check-in.
TEST_F(QEXServiceLifecycleTest, UnreachableServerStillGetsTimedCheckins)
{
    StartDevice();
    m_setup.url = "http://127.0.0.1:1";
    ASSERT_EQ(E_SUCCESS, ConstructService());
    AwaitAnswers(1);  // the configuration request failed
    EXPECT_EQ(0u, CheckinsSent());

    Pass(59999);
    EXPECT_EQ(0u, CheckinsSent());
    Pass(1);
    EXPECT_EQ(1u, CheckinsSent());
    AwaitAnswers(2);
}

TEST_F(QEXServiceLifecycleTest, ReleaseAfterRefusedSetupDeletesOnlyWhatExists)
{
    StartDevice();
    m_setup.withFrame = false;
    ASSERT_EQ(E_INVALID_ARG, ConstructService());
    EXPECT_TRUE(QEXService::releaseInstance());
    EXPECT_EQ(0, m_app.pMainForm->GetControlCount());
}

// Teardown while the configuration request is outstanding: the request is
// dropped, and no timer of the released service fires.
TEST_F(QEXServiceLifecycleTest, ReleaseDropsConfigurationRequestAndTimer)
{
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    ASSERT_EQ(E_SUCCESS, ConstructService());
    ASSERT_TRUE(RunUntil([&] { return m_server->GetHeld().size() == 1; }));

    ASSERT_TRUE(QEXService::releaseInstance());
    EXPECT_TRUE(RunUntil([&] { return m_server->GetHeld()[0]->IsPeerClosed(); }));
    Pass(600000);
    EXPECT_EQ(0u, CheckinsSent());
}

// Teardown while the banner picture is still downloading: the download is
// cancelled and its picture never reaches the banner.
TEST_F(QEXServiceLifecycleTest, ReleaseCancelsPictureDownload)
{
    ASSERT_NO_FATAL_FAILURE(ShowImageAdWithPictureHeld());

    ASSERT_TRUE(QEXService::releaseInstance());
    EXPECT_TRUE(RunUntil([&] { return m_server->GetHeld()[0]->IsPeerClosed(); }));
    m_server->GetHeld()[0]->Respond(200, ReadPicture("image-ad.png"));
    DrainEventLoop();
    EXPECT_EQ(nullptr, Content(m_app.pMainForm)->GetBackgroundBitmap());
}

// The host ends the service while its forms stay on screen: teardown has
// taken back every registration the service made, so taps on any banner and
// turns of the device reach nothing (under AddressSanitizer a stray one shows
// as a use after free) and send nothing. The banner controls stay on their
// forms.
TEST_F(QEXServiceLifecycleTest, NothingReachesAReleasedService)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();
    ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
    ASSERT_TRUE(Service()->SwitchForm(m_app.pSecondForm));
    ASSERT_TRUE(Service()->SwitchForm(m_app.pMainForm));
    Settle();
    // Bound while the service lives; afterwards only their addresses are used.
    Osp::Ui::ITouchEventListener& touch = *Service();
    Osp::Ui::IActionEventListener& action = *Service();
    Osp::Ui::IOrientationEventListener& turns = *Service();

    // A tap on the text ad's banner opens it: the taps below would do something.
    const auto centre = [](const Osp::Ui::Control& control) {
        const Osp::Graphics::Rectangle r = control.GetAbsoluteBounds();
        return Osp::Graphics::Point(r.x + r.width / 2, r.y + r.height / 2);
    };
    VunaDevice::Screen::Tap(*Frame(), centre(*Content(m_app.pMainForm)));
    ASSERT_EQ(1u, m_appControls.starts.size());

    ASSERT_TRUE(QEXService::releaseInstance());
    const std::size_t requests = m_requests.uris.size();
    for (HostForm* pForm : {m_app.pMainForm, m_app.pSecondForm}) {
        SCOPED_TRACE(Utf8(pForm->GetTitleText()));
        ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*pForm));
        ASSERT_NE(nullptr, Panel(pForm));
        const Osp::Graphics::Rectangle panel = Panel(pForm)->GetAbsoluteBounds();
        VunaDevice::Screen::Tap(*Frame(), Osp::Graphics::Point(panel.x + 2, panel.y + 2));
        VunaDevice::Screen::Tap(*Frame(), centre(*Content(pForm)));
        VunaDevice::Screen::Tap(*Frame(), centre(*BannerButton(pForm)));
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
        VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_PORTRAIT);
        DrainEventLoop();

        EXPECT_EQ(E_OBJ_NOT_FOUND, pForm->RemoveOrientationEventListener(turns));
        EXPECT_EQ(E_OBJ_NOT_FOUND, Panel(pForm)->RemoveTouchEventListener(touch));
        EXPECT_EQ(E_OBJ_NOT_FOUND, Content(pForm)->RemoveTouchEventListener(touch));
        EXPECT_EQ(E_OBJ_NOT_FOUND, BannerButton(pForm)->RemoveActionEventListener(action));
    }
    Pass(600000);
    EXPECT_EQ(1u, m_appControls.starts.size());
    EXPECT_EQ(requests, m_requests.uris.size());
}

// The app has ended (its frame and forms are gone) before the host releases
// the service: teardown touches none of them.
TEST_F(QEXServiceLifecycleTest, ReleaseAfterTheAppHasEnded)
{
    StartAdCycle();
    ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
    VunaDevice::Apps::Finish(m_app);
    EXPECT_TRUE(QEXService::releaseInstance());
    Pass(600000);
    EXPECT_EQ(1u, CheckinsSent());
}

// The host may release the service inside its answer to a position request:
// the service then neither checks in nor re-arms its timer.
TEST_F(QEXServiceLifecycleTest, HostMayReleaseTheServiceInsideThePositionRequest)
{
    m_listener.answers = {{40.0, -75.0, L"bike"}};
    StartAdCycle();
    const std::size_t requests = m_requests.uris.size();
    int released = 0;
    m_listener.inside = [&released] { released += QEXService::releaseInstance() ? 1 : 0; };

    Pass(30000);
    ASSERT_EQ(1u, m_listener.asked.size());
    EXPECT_EQ(1, released);
    EXPECT_EQ(requests, m_requests.uris.size());
    EXPECT_FALSE(m_log.Has(LogLevel::Info, "m_pTimer->Start is failed\n"));
    Pass(600000);
    EXPECT_EQ(1u, m_listener.asked.size());
    EXPECT_EQ(requests, m_requests.uris.size());
}

// The host's form draws itself when the banner picture arrives, and may
// release the service while it does: the service stops there.
TEST_F(QEXServiceLifecycleTest, HostMayReleaseTheServiceWhileItsFormDraws)
{
    ASSERT_NO_FATAL_FAILURE(ShowImageAdWithPictureHeld());
    DrainEventLoop();

    int released = 0;
    m_app.pMainForm->onDraw = [&released] { released += QEXService::releaseInstance() ? 1 : 0; };
    m_server->GetHeld()[0]->Respond(200, ReadPicture("image-ad.png"));
    EXPECT_TRUE(RunUntil([&released] { return released == 1; }));
    DrainEventLoop();
    EXPECT_EQ("image-ad.png", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));
    m_app.pMainForm->onDraw = nullptr;
}

// Setup is taken once: a second Constructor is refused and changes nothing:
// no second configuration request, banner or timer.
TEST_F(QEXServiceLifecycleTest, SecondConstructorIsRefused)
{
    StartAdCycle();
    ASSERT_EQ(1u, CheckinsSent());

    const result r = Service()->Constructor(&m_listener, Frame(), m_app.pSecondForm, 1, 2, L"app43", L"client8",
                                            L"other", m_server->GetAddress().c_str(), L"CA", L"tea",
                                            Osp::Graphics::Point(0, 400), Osp::Graphics::Point(0, 100));
    EXPECT_EQ(E_INVALID_STATE, r);
    EXPECT_EQ(1u, Sent("sdkconfigxml").size());
    EXPECT_EQ(0, m_app.pSecondForm->GetControlCount());
    EXPECT_EQ(m_app.pMainForm, Service()->GetAppForm());
    EXPECT_EQ("coffee", Service()->m_EUCheckinReq->m_keyword);
    EXPECT_EQ("client7", Service()->m_EUCheckinReq->m_clientName);

    // One timer: one check-in per period, and none once released.
    ExpectCheckinAfter(30000);
    ExpectCheckinAfter(30000);
    ASSERT_TRUE(QEXService::releaseInstance());
    Pass(600000);
    EXPECT_EQ(3u, CheckinsSent());
}

// The screen profile follows the height of the frame's canvas when the
// service is created: taller than 450 pixels is high resolution. The
// simulated screens are 800 and 400 pixels tall in portrait, 480 and 240 in
// landscape.
struct ProfileCase {
    const char* name;
    Osp::Ui::Controls::ScreenProfile profile;
    Osp::Ui::Orientation orientation;
    bool high;
    const char* panel;            // portrait panel bounds at the corner
    const char* portraitFailure;  // panel picture after a turn to portrait
    const char* landscapeFailure;
    const char* bannerSizes;  // what the check-ins ask for
};

void PrintTo(const ProfileCase& c, std::ostream* out)
{
    *out << c.name;
}

const ProfileCase PROFILE_CASES[] = {
    {"high portrait", SCREEN_PROFILE_HIGH, ORIENTATION_PORTRAIT, true, "(0, 500, 480, 80)",
     "Loading-failure-480x80.png", "Loading-failure-800x80.png", "104"},
    {"high landscape", SCREEN_PROFILE_HIGH, ORIENTATION_LANDSCAPE, true, "(0, 500, 480, 80)",
     "Loading-failure-480x80.png", "Loading-failure-800x80.png", "104"},
    {"low portrait", SCREEN_PROFILE_LOW, ORIENTATION_PORTRAIT, false, "(0, 250, 240, 40)", "Loading-failure-280x80.png",
     "Loading-failure-400x80.png", "103"},
    {"low landscape", SCREEN_PROFILE_LOW, ORIENTATION_LANDSCAPE, false, "(0, 250, 240, 40)",
     "Loading-failure-280x80.png", "Loading-failure-400x80.png", "103"},
};

class QEXServiceProfileTest : public ServiceTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(QEXServiceProfileTest, ProfileSizesBannerAndPicksPictures)
{
    const ProfileCase& c = GetParam();
    StartDevice(c.profile, c.orientation);
    EXPECT_EQ(c.high, Service()->m_bIsHighResolution);
    ASSERT_EQ(E_SUCCESS, ConstructService());
    AwaitAnswers(2);  // configuration, then "no ad"

    EXPECT_EQ(c.panel, Box(Panel(m_app.pMainForm)->GetBounds()));
    ASSERT_EQ(1u, CheckinsSent());
    EXPECT_EQ(c.bannerSizes, Param(Sent("endusercheckin")[0], "bannerSizes"));

    // Until an ad arrives the banner shows the failure picture of the
    // orientation the device turns to.
    VunaDevice::Screen::Turn(*Frame(),
                             c.orientation == ORIENTATION_PORTRAIT ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT);
    VunaDevice::Screen::Turn(*Frame(), ORIENTATION_LANDSCAPE);
    EXPECT_EQ(c.landscapeFailure, Identify(Panel(m_app.pMainForm)->GetBackgroundBitmap()));
    VunaDevice::Screen::Turn(*Frame(), ORIENTATION_PORTRAIT);
    EXPECT_EQ(c.portraitFailure, Identify(Panel(m_app.pMainForm)->GetBackgroundBitmap()));
}

// The button faces of each profile: browser faces for text and image ads,
// landing page faces for rich ads.
TEST_P(QEXServiceProfileTest, ProfilePicksButtonFaces)
{
    const ProfileCase& c = GetParam();
    const std::string size = c.high ? "131x59" : "64x29";
    HalvexAdContent rich;
    rich.bannerPng = ReadPicture("halvex-banner.png");
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(rich)));
    StartDevice(c.profile, c.orientation);
    ASSERT_EQ(E_SUCCESS, ConstructService());
    AwaitAnswers(2);

    const Osp::Ui::Controls::Button* pButton = BannerButton(m_app.pMainForm);
    EXPECT_EQ("BrowserButton-Normal-" + size + ".png", Identify(pButton->GetNormalBackgroundBitmap()));
    EXPECT_EQ("BrowserButton-Pressed-" + size + ".png", Identify(pButton->GetPressedBackgroundBitmap()));

    Pass(30000);
    AwaitAnswers(3);
    EXPECT_EQ("LandingPageButton-Normal-" + size + ".png", Identify(pButton->GetNormalBackgroundBitmap()));
    EXPECT_EQ("LandingPageButton-Pressed-" + size + ".png", Identify(pButton->GetPressedBackgroundBitmap()));
}

INSTANTIATE_TEST_SUITE_P(Profiles, QEXServiceProfileTest, ::testing::ValuesIn(PROFILE_CASES),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

// Only a landscape corner with x or y of 0 or more makes the banner follow
// the device's turns.
TEST_F(QEXServiceLifecycleTest, OrientationListenerFollowsLandscapeCorner)
{
    struct Case {
        Osp::Graphics::Point corner;
        bool registered;
    };
    const Case cases[] = {
        {Osp::Graphics::Point(-1, -1), false},
        {Osp::Graphics::Point(-1, 0), true},
        {Osp::Graphics::Point(0, -1), true},
        {Osp::Graphics::Point(0, 200), true},
    };
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    for (const Case& c : cases) {
        SCOPED_TRACE(Box(Osp::Graphics::Rectangle(c.corner.x, c.corner.y, 0, 0)));
        m_setup.landscapeCorner = c.corner;
        ASSERT_EQ(E_SUCCESS, ConstructService());
        ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
        for (Osp::Ui::Controls::Form* pForm : {m_app.pMainForm, m_app.pSecondForm}) {
            const result r = pForm->RemoveOrientationEventListener(*Service());
            EXPECT_EQ(c.registered ? E_SUCCESS : E_OBJ_NOT_FOUND, r);
        }
        ASSERT_TRUE(QEXService::releaseInstance());
        // The next round starts on fresh forms.
        VunaDevice::Apps::Finish(m_app);
        StartDevice();
    }
}

}  // namespace
