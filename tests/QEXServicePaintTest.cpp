// What the banner shows for each kind of answer, the impressions reported
// for rich ads, the image ad's download, and answers that carry no ad.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PixelDifference.h"
#include "ServiceTestFixture.h"
#include "vuna/device/Screen.h"

namespace {

using namespace TavroTest;
using Osp::Graphics::Color;
using VunaTest::DifferingPixels;
using Osp::Ui::Controls::LABEL_TEXT_STYLE_BOLD;
using Osp::Ui::Controls::SCREEN_PROFILE_HIGH;
using Osp::Ui::Controls::SCREEN_PROFILE_LOW;

const Color BANNER_COLOUR(70, 95, 119, 255);

class QEXServicePaintTest : public ServiceTest {
protected:
    std::string ImageAdAt(const std::string& path) const
    {
        return ImageAd(m_server->GetAddress() + path, "Liberty Bikes", "http://ads.test/bikes");
    }
    HalvexAdContent RichAd() const
    {
        HalvexAdContent rich;
        rich.bannerPng = ReadPicture("halvex-banner.png");
        return rich;
    }
    // The banner moves to the second form, which the host shows.
    void MoveToSecondForm()
    {
        ASSERT_TRUE(Service()->AddFormForAdBanner(m_app.pSecondForm));
        ASSERT_EQ(E_SUCCESS, Frame()->SetCurrentForm(*m_app.pSecondForm));
        ASSERT_TRUE(Service()->SwitchForm(m_app.pSecondForm));
    }
    std::string ContentText(const Osp::Ui::Controls::Form* pForm) const { return Utf8(Content(pForm)->GetText()); }
};

TEST_F(QEXServicePaintTest, TextAdShowsTextOnBlack)
{
    struct Case {
        Osp::Ui::Controls::ScreenProfile profile;
        int textSize;
        const char* contentSize;
        const char* panelSize;
    };
    const Case cases[] = {
        {SCREEN_PROFILE_HIGH, 20, "300x50", "800x80"},
        {SCREEN_PROFILE_LOW, 15, "216x36", "400x40"},
    };
    StartDevice(cases[0].profile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textSize);
        if (c.profile != cases[0].profile) {
            RestartDevice(c.profile);
        }
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Caf\xC3\xA9 Ol\xC3\xA9", "http://ads.test/cafe")));
        RunService();

        const Osp::Ui::Controls::Label& content = *Content(m_app.pMainForm);
        EXPECT_EQ("Caf\xC3\xA9 Ol\xC3\xA9", Utf8(content.GetText()));
        EXPECT_EQ(c.textSize, content.GetTextSize());
        EXPECT_EQ(LABEL_TEXT_STYLE_BOLD, content.GetTextStyle());
        EXPECT_EQ(Color::COLOR_WHITE, content.GetTextColor());
        EXPECT_EQ(Color::COLOR_BLACK, content.GetBackgroundColor());
        ASSERT_NE(nullptr, content.GetBackgroundBitmap());
        EXPECT_EQ("blank", Identify(content.GetBackgroundBitmap()));
        EXPECT_EQ(c.contentSize, std::to_string(content.GetBackgroundBitmap()->GetWidth()) + "x" +
                                     std::to_string(content.GetBackgroundBitmap()->GetHeight()));

        const Osp::Ui::Controls::Label& panel = *Panel(m_app.pMainForm);
        EXPECT_EQ(BANNER_COLOUR, panel.GetBackgroundColor());
        ASSERT_NE(nullptr, panel.GetBackgroundBitmap());
        EXPECT_EQ("blank", Identify(panel.GetBackgroundBitmap()));
        EXPECT_EQ(c.panelSize, std::to_string(panel.GetBackgroundBitmap()->GetWidth()) + "x" +
                                   std::to_string(panel.GetBackgroundBitmap()->GetHeight()));
        EXPECT_TRUE(Sent("enduseractions").empty());
    }
}

// Every paint of a rich ad reports one impression with store-front id "0":
// the first paint, and the paint on another form.
TEST_F(QEXServicePaintTest, RichAdShowsBannerAndReportsEachPaint)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(RichAd())));
    StartAdCycle();

    EXPECT_EQ("halvex-banner.png", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));
    EXPECT_EQ("", ContentText(m_app.pMainForm));
    EXPECT_EQ(BANNER_COLOUR, Panel(m_app.pMainForm)->GetBackgroundColor());
    EXPECT_EQ("(343, 514, 131, 59)", Box(BannerButton(m_app.pMainForm)->GetBounds()));
    EXPECT_EQ("LandingPageButton-Normal-131x59.png",
              Identify(BannerButton(m_app.pMainForm)->GetNormalBackgroundBitmap()));

    std::vector<std::string> reports = Sent("enduseractions");
    ASSERT_EQ(1u, reports.size());
    const struct {
        const char* name;
        const char* value;
    } fields[] = {
        {"typ", "IMPRESSION"},
        {"sid", "0"},
        {"cid", "1001"},
        {"lat", "39952600"},
        {"lon", "-75165200"},
        {"actioncount", "1"},
        {"lat_req", "39.952600"},
        {"lon_req", "-75.165200"},
        {"deviceSerialNum", "356938035643809"},
        {"partnerName", "app42-SvcTestApp-1.2.3"},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(field.value, Param(reports[0], field.name)) << field.name;
    }
    EXPECT_EQ(1u, m_server->Received("enduseractions").size());

    MoveToSecondForm();
    EXPECT_EQ("halvex-banner.png", Identify(Content(m_app.pSecondForm)->GetBackgroundBitmap()));
    reports = Sent("enduseractions");
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("IMPRESSION", Param(reports[1], "typ"));
    EXPECT_EQ("0", Param(reports[1], "sid"));
    Settle();
    EXPECT_EQ(2u, m_server->Received("enduseractions").size());
}

// What the screen shows, as the device's display takes it.
std::unique_ptr<Osp::Graphics::Bitmap> Shown(Osp::Ui::Controls::Frame& frame)
{
    return std::unique_ptr<Osp::Graphics::Bitmap>(VunaDevice::Screen::RenderN(frame));
}

// The banner is painted from what the platform kept of the ads before
// (laid-out texts, stretched pictures, the screen's pixels): each new ad
// shows exactly as on a fresh start that shows only that ad, and a turn of
// the device and back brings the same screen again.
TEST_F(QEXServicePaintTest, EachAdShowsAsOnAFreshStart)
{
    const std::string answers[] = {
        TextAd("Reading Terminal Deli", "http://ads.test/deli"),
        HalvexAd(RichAd()),
        TextAd("Second cup free at the corner caf\xC3\xA9 until noon", "http://ads.test/cafe"),
        TextAd("Reading Terminal Deli", "http://ads.test/deli"),
    };
    std::vector<std::unique_ptr<Osp::Graphics::Bitmap>> screens;
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(answers[0]));
    StartAdCycle();
    screens.push_back(Shown(*Frame()));
    for (std::size_t i = 1; i < sizeof answers / sizeof answers[0]; ++i) {
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(answers[i]));
        Pass(30000);
        Settle();
        screens.push_back(Shown(*Frame()));
        ASSERT_NE(nullptr, screens[i]);
        EXPECT_GT(DifferingPixels(*screens[i - 1], *screens[i]), 0u) << "ad " << i << " shows";
    }

    VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_LANDSCAPE);
    std::unique_ptr<Osp::Graphics::Bitmap> landscape = Shown(*Frame());
    ASSERT_NE(nullptr, landscape);
    EXPECT_EQ(800, landscape->GetWidth());
    VunaDevice::Screen::Turn(*Frame(), Osp::Ui::ORIENTATION_PORTRAIT);
    std::unique_ptr<Osp::Graphics::Bitmap> turnedBack = Shown(*Frame());
    ASSERT_NE(nullptr, turnedBack);
    EXPECT_EQ(0u, DifferingPixels(*screens.back(), *turnedBack));

    for (std::size_t i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "ad " << i);
        RestartDevice();
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(answers[i]));
        RunService();
        const std::unique_ptr<Osp::Graphics::Bitmap> fresh = Shown(*Frame());
        ASSERT_NE(nullptr, fresh);
        EXPECT_EQ(0u, DifferingPixels(*screens[i], *fresh));
    }
}

// A rich ad without banner picture paints nothing and reports nothing.
TEST_F(QEXServicePaintTest, RichAdWithoutBannerKeepsPreviousAd)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(HalvexAdContent())));
    StartAdCycle();
    ExpectCheckinAfter(30000);
    EXPECT_EQ(halvex, CurrentAd().m_responseType);
    EXPECT_EQ("Hello", ContentText(m_app.pMainForm));
    EXPECT_TRUE(Sent("enduseractions").empty());
}

// The picture is fetched once per ad, again for a form switch, and reported
// never.
TEST_F(QEXServicePaintTest, ImageAdIsDownloadedOncePerPaint)
{
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ImageAdAt("/images/ad.png")));
    StartAdCycle();
    EXPECT_EQ(1, PictureDownloads("/images/ad.png"));
    const Osp::Graphics::Bitmap* pPicture = Content(m_app.pMainForm)->GetBackgroundBitmap();
    EXPECT_EQ("image-ad.png", Identify(pPicture));
    ASSERT_NE(nullptr, pPicture);
    EXPECT_EQ("300x50", std::to_string(pPicture->GetWidth()) + "x" + std::to_string(pPicture->GetHeight()));
    EXPECT_EQ("", ContentText(m_app.pMainForm));
    EXPECT_EQ("(343, 514, 131, 59)", Box(BannerButton(m_app.pMainForm)->GetBounds()));

    // The next answer has no ad: the picture stays and is not fetched again.
    ExpectCheckinAfter(30000);
    EXPECT_EQ(1, PictureDownloads("/images/ad.png"));
    EXPECT_EQ("image-ad.png", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));

    MoveToSecondForm();
    EXPECT_EQ(2, PictureDownloads("/images/ad.png"));
    Settle();
    EXPECT_EQ("image-ad.png", Identify(Content(m_app.pSecondForm)->GetBackgroundBitmap()));
    EXPECT_TRUE(Sent("enduseractions").empty());
}

// A picture that cannot be fetched or decoded leaves the previous ad.
TEST_F(QEXServicePaintTest, FailedPictureKeepsPreviousAd)
{
    const char* const paths[] = {"/images/missing.png", "/images/broken.png"};
    m_server->AddPicture("/images/broken.png", "this is not a picture");
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    for (const char* path : paths) {
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ImageAdAt(path)));
    }
    StartAdCycle();
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        m_log.Clear();
        ExpectCheckinAfter(30000);
        EXPECT_EQ(1, PictureDownloads(path));
        EXPECT_TRUE(m_log.Contains("Banner picture download failed"));
        EXPECT_EQ("Hello", ContentText(m_app.pMainForm));
        EXPECT_EQ("blank", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));
    }
}

// A picture still downloading when a newer ad is painted must not cover it.
TEST_F(QEXServicePaintTest, LatePictureDoesNotCoverNewerAd)
{
    m_server->HoldPicture("/images/ad.png");
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(ImageAdAt("/images/ad.png")));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Hello", "http://ads.test/hello")));
    StartDevice();
    ASSERT_EQ(E_SUCCESS, ConstructService());
    AwaitAnswers(2);
    ASSERT_TRUE(RunUntil([&] { return m_server->GetHeld().size() == 1; }));

    Service()->SendEndUserCheckinRequest(39.95, -75.16, L"lunch");
    AwaitAnswers(3);
    ASSERT_EQ("Hello", ContentText(m_app.pMainForm));

    m_server->GetHeld()[0]->Respond(200, ReadPicture("image-ad.png"));
    Settle();
    EXPECT_EQ("Hello", ContentText(m_app.pMainForm));
    EXPECT_EQ("blank", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));
}

// A server that has no ad, fails, answers garbage or stalls leaves the last
// good ad on the banner, and the cycle goes on to the next ad.
TEST_F(QEXServicePaintTest, ServerFaultsKeepLastAdAndCycle)
{
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"no ad", ScriptedAnswer::Body(ErrorAnswer())},
        {"error page", ScriptedAnswer::Body("<html><body>Service unavailable</body></html>", 503)},
        {"garbage", ScriptedAnswer::Body(std::string("\x01\xFF<ad type=\"<<<\0>>", 18))},
        {"cut answer", ScriptedAnswer::Body("<?xml version=\"1.0\"?><ad type=\"text\"><text>Cu")},
        {"connection reset", ScriptedAnswer::Drop()},
        {"stall", ScriptedAnswer::Hold()},
    };
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Ad 0", "http://ads.test/0")));
    StartAdCycle();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string previous = "Ad " + std::to_string(round);
        const std::string next = "Ad " + std::to_string(++round);
        m_server->QueueCheckinAnswer(c.answer);
        m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd(next, "http://ads.test/" + next)));

        const std::size_t checkins = CheckinsSent();
        Pass(30000);
        ASSERT_EQ(checkins + 1, CheckinsSent());
        if (c.answer.kind == ScriptedAnswer::Kind::Hold) {
            ASSERT_TRUE(RunUntil([&] { return !m_server->GetHeld().empty(); }));
        } else {
            Settle();
        }
        EXPECT_EQ(previous, ContentText(m_app.pMainForm));

        ExpectCheckinAfter(30000);
        EXPECT_EQ(next, ContentText(m_app.pMainForm));
    }
}

// An answer nested far deeper than any real one (behind a quote inside an
// attribute name, which once hid it from the nesting check) would exhaust the
// stack if it were parsed. It is a rich ad without picture: the banner keeps
// what it had, and the next good ad is shown and reported.
TEST_F(QEXServicePaintTest, HostileNestingNeitherCrashesNorStopsTheCycle)
{
    std::string hostile = "<ad type=\"halvex\"><xhtml ty\"e='q' a=\"1\"><ilapresponse><expirydate><![CDATA["
                          "2099.12.31.23.59.59]]></expirydate><message>";
    for (int i = 0; i < 400000; ++i) {
        hostile += "<a>";
    }
    for (int i = 0; i < 400000; ++i) {
        hostile += "</a>";
    }
    hostile += "</message></ilapresponse></xhtml></ad>";
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(TextAd("Before", "http://ads.test/before")));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(hostile));
    m_server->QueueCheckinAnswer(ScriptedAnswer::Body(HalvexAd(RichAd())));
    StartAdCycle();

    ExpectCheckinAfter(30000);
    EXPECT_EQ(halvex, CurrentAd().m_responseType);
    EXPECT_EQ("", CurrentAd().m_clickActionResponseTypes);
    EXPECT_EQ("Before", ContentText(m_app.pMainForm));
    EXPECT_TRUE(Sent("enduseractions").empty());

    ExpectCheckinAfter(30000);
    EXPECT_EQ("halvex-banner.png", Identify(Content(m_app.pMainForm)->GetBackgroundBitmap()));
    const std::vector<std::string> reports = Sent("enduseractions");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("IMPRESSION", Param(reports[0], "typ"));
    EXPECT_EQ("1001", Param(reports[0], "cid"));
    Settle();
    EXPECT_EQ(1u, m_server->Received("enduseractions").size());
}

}  // namespace
