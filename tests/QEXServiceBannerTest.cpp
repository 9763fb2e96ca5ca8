// The banner on the host's forms: its geometry in each screen profile and
// orientation, the failure picture, the button, moving to another form, and
// what a touch on it does.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServiceTestFixture.h"

namespace {

using namespace TavroTest;
using Osp::Base::LogLevel;
using Osp::Graphics::Point;
using Osp::Ui::ORIENTATION_LANDSCAPE;
using Osp::Ui::ORIENTATION_LANDSCAPE_REVERSE;
using Osp::Ui::ORIENTATION_PORTRAIT;
using Osp::Ui::ORIENTATION_PORTRAIT_REVERSE;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;
using Tavro::QEXService;

class QEXServiceBannerTest : public ServiceTest {
protected:
    // Panel, content label and button bounds of the main form's banner.
    std::string Layout() const
    {
        return Box(Panel(m_app.pMainForm)->GetBounds()) + " " + Box(Content(m_app.pMainForm)->GetBounds()) + " " +
               Box(BannerButton(m_app.pMainForm)->GetBounds());
    }
    static Point Centre(const Osp::Ui::Control& control)
    {
        const Osp::Graphics::Rectangle r = control.GetAbsoluteBounds();
        return Point(r.x + r.width / 2, r.y + r.height / 2);
    }
};

// The banner's bounds through a text ad and the device's turns. The corners
// are off the left edge on purpose, so that every offset shows.
struct GeometryCase {
    const char* name;
    Osp::Ui::Controls::ScreenProfile profile;
    Point portraitCorner;
    Point landscapeCorner;
    const char* beforeAd;           // button still off screen
    const char* landscapeBeforeAd;  // turned, button still off screen
    const char* portrait;           // after the text ad, and after turning back
    const char* landscape;          // after turning
};

void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.name;
}

const GeometryCase GEOMETRY_CASES[] = {
    {"high", SCREEN_PROFILE_HIGH, Point(7, 500), Point(9, 200),
     "(7, 500, 480, 80) (20, 515, 300, 50) (810, 810, 131, 59)",
     "(9, 200, 800, 80) (189, 215, 300, 50) (810, 810, 131, 59)",
     "(7, 500, 480, 80) (20, 515, 300, 50) (350, 514, 131, 59)",
     "(9, 200, 800, 80) (189, 215, 300, 50) (609, 214, 131, 59)"},
    {"low", SCREEN_PROFILE_LOW, Point(3, 250), Point(5, 100), "(3, 250, 240, 40) (15, 252, 216, 36) (810, 810, 64, 29)",
     "(5, 100, 400, 40) (62, 102, 216, 36) (810, 810, 64, 29)",
     "(3, 250, 240, 40) (15, 252, 216, 36) (333, 256, 64, 29)",
     "(5, 100, 400, 40) (62, 102, 216, 36) (335, 106, 64, 29)"},
};

class QEXServiceGeometryTest : public QEXServiceBannerTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(QEXServiceGeometryTest, BannerFollowsOrientation)
{
    const GeometryCase& c = GetParam();
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ErrorAnswer()));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartDevice(c.profile);
    m_setup.portraitCorner = c.portraitCorner;
    m_setup.landscapeCorner = c.landscapeCorner;
    ASSERT_EQ(E_SUCCESS, ConstructService());
    EXPECT_EQ(c.beforeAd, Layout());
    AwaitAnswers(2);

    // Without an ad that uses it, the button stays off screen as the device turns.
    Frame()->SetOrientation(ORIENTATION_LANDSCAPE);
    EXPECT_EQ(c.landscapeBeforeAd, Layout());
    Frame()->SetOrientation(ORIENTATION_PORTRAIT);
    EXPECT_EQ(c.beforeAd, Layout());

    Pass(30000);
    AwaitAnswers(3);
    EXPECT_EQ(c.portrait, Layout());

    const struct {
        Osp::Ui::Orientation orientation;
        const char* layout;
    } turns[] = {
        {ORIENTATION_LANDSCAPE, c.landscape},
        {ORIENTATION_PORTRAIT_REVERSE, c.portrait},
        {ORIENTATION_LANDSCAPE_REVERSE, c.landscape},
        {ORIENTATION_PORTRAIT, c.portrait},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.orientation);
        Frame()->SetOrientation(turn.orientation);
        EXPECT_EQ(turn.layout, Layout());
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, QEXServiceGeometryTest, ::testing::ValuesIn(GEOMETRY_CASES),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

// A landscape corner of (-1, -1): the banner stays where it is through turns
// both ways, and no failure picture appears.
TEST_F(QEXServiceBannerTest, BannerWithoutLandscapeCornerStaysInPlace)
{
    StartDevice();
    m_setup.landscapeCorner = Point(-1, -1);
    ASSERT_EQ(E_SUCCESS, ConstructService());
    AwaitAnswers(2);
    const std::string before = Layout();

    Frame()->SetOrientation(ORIENTATION_LANDSCAPE);
    EXPECT_EQ(before, Layout());
    Frame()->SetOrientation(ORIENTATION_PORTRAIT);
    EXPECT_EQ(before, Layout());
    EXPECT_EQ("none", Identify(Panel(m_app.pMainForm)->GetBackgroundBitmap()));
}

// The button is placed by the width of the panel when the ad is painted:
// 499 pixels or narrower counts as portrait. The low-resolution landscape
// panel is 400 wide, so it gets the portrait placement.
TEST_F(QEXServiceBannerTest, AdPaintedInLandscapePlacesButtonByPanelWidth)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        Point portraitCorner;
        Point landscapeCorner;
        const char* button;
    };
    const Case cases[] = {
        {SCREEN_PROFILE_HIGH, Point(7, 500), Point(9, 200), "(609, 214, 131, 59)"},
        {SCREEN_PROFILE_LOW, Point(3, 250), Point(5, 100), "(333, 256, 64, 29)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ErrorAnswer()));
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
        StartDevice(c.profile);
        m_setup.portraitCorner = c.portraitCorner;
        m_setup.landscapeCorner = c.landscapeCorner;
        const int answersBefore = AnswersHandled();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        AwaitAnswers(answersBefore + 2);
        Frame()->SetOrientation(ORIENTATION_LANDSCAPE);

        Pass(30000);
        AwaitAnswers(answersBefore + 3);
        EXPECT_EQ(c.button, Box(BannerButton(m_app.pMainForm)->GetBounds()));

        Settle();
        ASSERT_TRUE(QEXService::releaseInstance());
        Osp::App::Application::Finish(m_app);
    }
}

// After a turn to portrait the panel shows the failure picture while the
// current answer is an error or the configuration, and keeps its own
// background for an ad.
TEST_F(QEXServiceBannerTest, FailurePictureOnlyWithoutAd)
{
    struct Case {
        const char* name;
        std::string firstAnswer;  // empty: the configuration answer never comes
        const char* panelAfterTurns;
    };
    HalvexAdContent rich;
    rich.bannerPng = ReadPicture("halvex-banner.png");
    const Case cases[] = {
        {"before any answer", "", "Loading-failure-480x80.png"},
        {"configuration and no ad", ErrorAnswer(), "Loading-failure-480x80.png"},
        {"text ad", TextAd("Hello", "http://ads.test/hello"), "blank"},
        {"image ad", ImageAd(m_server->GetAddress() + "/images/ad.png", "Bikes", "http://ads.test/bikes"), "none"},
        {"rich ad", HalvexAd(rich), "blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server->SetConfigAnswer(c.firstAnswer.empty() ? ScriptedAnswer::Hold()
                                                        : ScriptedAnswer::Body(ConfigAnswer("30")));
        if (!c.firstAnswer.empty()) {
            m_server->QueueCheckinAnswer(ScriptedAnswer::Body(c.firstAnswer));
        }
        StartDevice();
        const int answersBefore = AnswersHandled();
        ASSERT_EQ(E_SUCCESS, ConstructService());
        if (c.firstAnswer.empty()) {
            ASSERT_TRUE(RunUntil([&] { return !m_server->GetHeld().empty(); }));
        } else {
            AwaitAnswers(answersBefore + 2);
            Settle();
        }

        Frame()->SetOrientation(ORIENTATION_LANDSCAPE);
        Frame()->SetOrientation(ORIENTATION_PORTRAIT);
        EXPECT_EQ(c.panelAfterTurns, Identify(Panel(m_app.pMainForm)->GetBackgroundBitmap()));

        ASSERT_TRUE(QEXService::releaseInstance());
        Osp::App::Application::Finish(m_app);
    }
}

TEST_F(QEXServiceBannerTest, NullFormIsRefused)
{
    StartAdCycle();
    EXPECT_FALSE(Service()->AddFormForAdBanner(nullptr));
    EXPECT_FALSE(Service()->SwitchForm(nullptr));
    EXPECT_EQ(m_app.pMainForm, Service()->GetAppForm());
}

// A form that refuses controls (one not constructed yet) gets no banner:
// nothing is left on it, AddFormForAdBanner fails, and a setup on it fails
// with the form's result and leaves nothing running.
TEST_F(QEXServiceBannerTest, FormThatRefusesControlsGetsNoBanner)
{
    StartDevice();
    std::unique_ptr<Osp::Ui::Controls::Form> pUnbuilt(new Osp::Ui::Controls::Form());

    Osp::Graphics::Point portrait = m_setup.portraitCorner;
    Osp::Graphics::Point landscape = m_setup.landscapeCorner;
    const result r =
        Service()->Constructor(&m_listener, Frame(), pUnbuilt.get(), 39.9526, -75.1652, L"app42", L"client7",
                               L"s3cret-Pass", m_server->GetAddress().c_str(), L"US", L"coffee", portrait, landscape);
    EXPECT_EQ(E_INVALID_STATE, r);
    EXPECT_EQ(0, pUnbuilt->GetControlCount());
    EXPECT_TRUE(m_log.Has(LogLevel::Exception,
                          "The form refused the banner's panel: " + std::string(GetErrorMessage(E_INVALID_STATE))));
    Pass(600000);
    EXPECT_EQ(0u, CheckinsSent());
    ASSERT_TRUE(QEXService::releaseInstance());

    RunService();
    EXPECT_FALSE(Service()->AddFormForAdBanner(pUnbuilt.get()));
    EXPECT_EQ(0, pUnbuilt->GetControlCount());
    EXPECT_EQ(3, m_app.pMainForm->GetControlCount());
    ExpectCheckinAfter(30000);
}

// A further form gets a banner of its own at the portrait corner, without
// button faces until an ad needs them; SwitchForm paints the current ad there
// and touches on it act on that ad.
TEST_F(QEXServiceBannerTest, SwitchFormMovesAdToSecondForm)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();
    ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
    Osp::Ui::Controls::Form* pSecond = m_app.pSecondForm;
    ASSERT_EQ(3, pSecond->GetControlCount());
    EXPECT_EQ("(0, 500, 480, 80) (13, 515, 300, 50) (810, 810, 131, 59)", Box(Panel(pSecond)->GetBounds()) + " " +
                                                                              Box(Content(pSecond)->GetBounds()) + " " +
                                                                              Box(BannerButton(pSecond)->GetBounds()));
    EXPECT_EQ("none", Identify(BannerButton(pSecond)->GetNormalBackgroundBitmap()));
    EXPECT_EQ("", Utf8(Content(pSecond)->GetText()));

    ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*pSecond));
    ASSERT_TRUE(Service()->SwitchForm(pSecond));
    EXPECT_EQ(pSecond, Service()->GetAppForm());
    EXPECT_EQ("Hello", Utf8(Content(pSecond)->GetText()));
    EXPECT_EQ("(343, 514, 131, 59)", Box(BannerButton(pSecond)->GetBounds()));
    EXPECT_EQ("BrowserButton-Normal-131x59.png", Identify(BannerButton(pSecond)->GetNormalBackgroundBitmap()));

    Frame()->Tap(Centre(*Content(pSecond)));
    ASSERT_EQ(1u, m_appControls.starts.size());
    EXPECT_EQ(std::vector<std::string>{"url:http://ads.test/hello"}, m_appControls.starts[0].arguments);
}

// Moving the banner while the configuration is still awaited paints nothing
// and sends no check-in: the first check-in waits for the configuration.
TEST_F(QEXServiceBannerTest, SwitchFormBeforeConfigurationSendsNothing)
{
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    ASSERT_EQ(E_SUCCESS, ConstructService());
    ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
    ASSERT_TRUE(RunUntil([&] { return m_server->GetHeld().size() == 1; }));

    ASSERT_TRUE(Service()->SwitchForm(m_app.pSecondForm));
    ASSERT_TRUE(Service()->SwitchForm(m_app.pMainForm));
    EXPECT_EQ(0u, CheckinsSent());

    m_server->GetHeld()[0]->Respond(200, ConfigAnswer("30"));
    AwaitAnswers(1);
    EXPECT_EQ(30000, Service()->AD_TIMER_VALUE);
    EXPECT_EQ(1u, CheckinsSent());
}

// Whatever part of the banner is touched, the current ad decides.
TEST_F(QEXServiceBannerTest, TouchOpensTextAdInBrowser)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();
    const Osp::Graphics::Rectangle panel = Panel(m_app.pMainForm)->GetAbsoluteBounds();
    const Point touches[] = {
        Point(panel.x + 3, panel.y + 3),         // the panel's edge
        Centre(*Content(m_app.pMainForm)),       // the content label
        Centre(*BannerButton(m_app.pMainForm)),  // the button
    };
    for (const Point& touch : touches) {
        SCOPED_TRACE(Box(Osp::Graphics::Rectangle(touch.x, touch.y, 0, 0)));
        m_appControls.starts.clear();
        Frame()->Tap(touch);
        ASSERT_EQ(1u, m_appControls.starts.size());
        EXPECT_EQ("osp.appcontrol.BROWSER", m_appControls.starts[0].id);
        EXPECT_EQ(std::vector<std::string>{"url:http://ads.test/hello"}, m_appControls.starts[0].arguments);
    }
    EXPECT_TRUE(Sent("enduseractions").empty());

    // Only the banner button's own action id counts.
    m_appControls.starts.clear();
    Service()->OnActionPerformed(*BannerButton(m_app.pMainForm), QEXService::AD_BANNER_BROWSER_BUTTON + 1);
    EXPECT_TRUE(m_appControls.starts.empty());
}

TEST_F(QEXServiceBannerTest, TouchOpensImageAdInBrowser)
{
    m_server->QueueCheckinAnswer(
        ScriptedAnswer::Body(ImageAd(m_server->GetAddress() + "/images/ad.png", "Bikes", "http://ads.test/bikes")));
    StartAdCycle();
    Settle();
    Frame()->Tap(Centre(*Content(m_app.pMainForm)));
    ASSERT_EQ(1u, m_appControls.starts.size());
    EXPECT_EQ(std::vector<std::string>{"url:http://ads.test/bikes"}, m_appControls.starts[0].arguments);
}

TEST_F(QEXServiceBannerTest, TouchBeforeAnyAdDoesNothing)
{
    StartDevice();
    m_server->SetConfigAnswer(ScriptedAnswer::Hold());
    ASSERT_EQ(E_SUCCESS, ConstructService());
    const std::size_t entries = m_log.Entries().size();

    Frame()->Tap(Centre(*Content(m_app.pMainForm)));
    Frame()->Tap(Centre(*Panel(m_app.pMainForm)));
    EXPECT_TRUE(m_appControls.starts.empty());
    EXPECT_EQ(entries, m_log.Entries().size());
    EXPECT_EQ(m_app.pMainForm, Frame()->GetCurrentForm());
}

// The banner button of a rich ad opens the landing page just as a touch on
// the banner does, and reports the LANDINGPAGE action the ad offers.
TEST_F(QEXServiceBannerTest, RichAdButtonOpensTheLandingPage)
{
    HalvexAdContent rich;
    rich.bannerPng = ReadPicture("halvex-banner.png");
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(rich)));
    StartAdCycle();
    Settle();
    const std::size_t reports = Sent("enduseractions").size();

    Frame()->Tap(Centre(*BannerButton(m_app.pMainForm)));
    ASSERT_NE(nullptr, Frame()->GetCurrentForm());
    EXPECT_EQ("IDF_PROMO_PAGE_FORM", Utf8(Frame()->GetCurrentForm()->GetName()));
    ASSERT_EQ(reports + 1, Sent("enduseractions").size());
    EXPECT_EQ("LANDINGPAGE", Param(Sent("enduseractions").back(), "typ"));
    EXPECT_TRUE(m_appControls.starts.empty());
}

TEST_F(QEXServiceBannerTest, TouchWithoutBrowserOnDeviceOpensNothing)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartAdCycle();
    Osp::App::AppManager::SetAvailable(APPCONTROL_BROWSER, false);
    Frame()->Tap(Centre(*Content(m_app.pMainForm)));
    EXPECT_TRUE(m_appControls.starts.empty());
}

}  // namespace
