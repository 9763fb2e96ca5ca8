// Runs vuna-sim in both screen profiles against the reference ad server: the
// Halvex ad's landing page, its Coupon, Call and Web site buttons and Back,
// then a text ad's hand-off to the browser; checks the events, what the
// server recorded and the screenshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SimRun.h"
#include "SimScreens.h"

namespace VunaSim { namespace {

// Near Philadelphia "coffee" brings the sample catalog's Halvex ad first
// (campaign 3, store front sf-phl-01, with a WAP address). After Back the
// app asks twice for "lunch": the server goes round the matching campaigns
// in id order from where it left this device, so the catch-all Halvex ad
// (campaign 7) comes first and then the text ad (campaign 1).
const char* const SCRIPT = R"(tap banner
shot landing
tap Coupon
shot coupon
key softkey1
tap Call
key softkey1
tap Web site
key softkey1
key softkey1
shot back
host checkin 39.9526 -75.1652 lunch
wait 1
host checkin 39.9526 -75.1652 lunch
wait 1
tap banner
key softkey1
)";

class LandingPageRunTest : public ::testing::TestWithParam<Profile> {
protected:
    // What was on screen at each view event: the form, and " + " and the
    // windows above it.
    static std::vector<std::string> Views(const std::vector<SimEvent>& events, std::size_t from, std::size_t to)
    {
        std::vector<std::string> views;
        for (std::size_t i = from; i < to && i < events.size(); ++i) {
            if (events[i].kind != "view") {
                continue;
            }
            std::string view = events[i].Get("form");
            if (const auto windows = events[i].fields.get_child_optional("windows")) {
                for (const auto& window : *windows) {
                    view += " + " + window.second.get_value<std::string>();
                }
            }
            views.push_back(view);
        }
        return views;
    }
    static std::size_t StepIndex(const std::vector<SimEvent>& events, const std::string& text)
    {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].kind == "step" && events[i].Get("text") == text) {
                return i;
            }
        }
        ADD_FAILURE() << "no step \"" << text << "\"";
        return events.size();
    }
    static std::vector<std::string> HandOffs(const std::vector<SimEvent>& events)
    {
        std::vector<std::string> handOffs;
        for (const SimEvent& e : events) {
            if (e.kind == "app-control") {
                std::string text = e.Get("id");
                for (const auto& arg : e.fields.get_child("args")) {
                    text += " " + arg.second.get_value<std::string>();
                }
                handOffs.push_back(text);
            }
        }
        return handOffs;
    }
    static Osp::Graphics::Dimension PictureSize(const std::string& png)
    {
        const std::unique_ptr<Osp::Graphics::Bitmap> shot = ReadShot(png);
        return shot ? Osp::Graphics::Dimension(shot->GetWidth(), shot->GetHeight()) : Osp::Graphics::Dimension();
    }
};

TEST_P(LandingPageRunTest, HalvexLandingPageCouponCallWebSiteAndATextAdsBrowser)
{
    const Profile& profile = GetParam();
    SimRun run;
    ASSERT_EQ(0, run.Run(SCRIPT, std::string("--clock virtual --keyword coffee --screen ") + profile.screen))
        << run.Output();
    const std::vector<SimEvent> events = run.ReadEvents();
    const std::size_t textAdStep = StepIndex(events, "host checkin 39.9526 -75.1652 lunch");

    EXPECT_EQ((std::vector<std::string>{"IDF_MAIN_FORM", "IDF_PROMO_PAGE_FORM", "IDF_VOUCHER_FORM",
                                        "IDF_PROMO_PAGE_FORM", "IDF_PROMO_PAGE_FORM + Call", "IDF_PROMO_PAGE_FORM",
                                        "IDF_PROMO_PAGE_FORM + Browser", "IDF_PROMO_PAGE_FORM", "IDF_MAIN_FORM"}),
              Views(events, 0, textAdStep));
    EXPECT_EQ((std::vector<std::string>{"IDF_MAIN_FORM + Browser", "IDF_MAIN_FORM"}),
              Views(events, textAdStep, events.size()));
    EXPECT_EQ((std::vector<std::string>{"osp.appcontrol.CALL tel:+12155550134 type:voice",
                                        "osp.appcontrol.BROWSER url:http://wap.coffee.example.com/m",
                                        "osp.appcontrol.BROWSER url:http://deli.example.com/philadelphia"}),
              HandOffs(events));

    // What the server recorded: the Halvex ad's impression and the landing
    // page's actions with the campaign and the right store-front ids, the
    // catch-all ad's impression; the text ad's touch reported nothing.
    const boost::property_tree::ptree stats = run.ReadStats();
    std::vector<std::string> reports;
    for (const auto& report : stats.get_child("reports")) {
        reports.push_back(report.second.get<std::string>("actionType") + " " +
                          report.second.get<std::string>("campaignId") + " " +
                          report.second.get<std::string>("storeFrontId"));
    }
    EXPECT_EQ((std::vector<std::string>{"IMPRESSION 3 0", "LANDINGPAGE 3 sf-phl-01", "COUPONCODE 3 0",
                                        "PHONECALL 3 sf-phl-01", "WAPURL 3 0", "IMPRESSION 7 0"}),
              reports);

    for (const char* shot : {"landing", "coupon", "back"}) {
        SCOPED_TRACE(shot);
        const Osp::Graphics::Dimension size = PictureSize(run.Folder() + "/shots/" + shot + ".png");
        EXPECT_EQ(profile.width, size.width);
        EXPECT_EQ(profile.height, size.height);
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, LandingPageRunTest,
                         ::testing::Values(Profile{"high", 480, 800}, Profile{"low", 240, 400}));

}}  // namespace VunaSim
