// Runs vuna-sim in both screen profiles against the reference ad server:
// from the Halvex ad's landing page the store map, then the route with its
// maneuver list, back and back; checks the views, what the server recorded
// and the screenshots' map, pins and red route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SimRun.h"
#include "SimScreens.h"

namespace VunaSim { namespace {

// Near Philadelphia "coffee" brings the sample catalog's Halvex ad first
// (campaign 3, store front sf-phl-01). The progress popup shows while the
// host works out the route; the events show it come and go.
const char* const SCRIPT = R"(tap banner
tap Map
shot store-map
drag 100 150 130 170
double 120 200
key softkey1
tap Route
wait 2
shot route-map
key option
shot route-menu
tap Show Maneuvers
shot maneuvers
key softkey1
key softkey1
key softkey1
gps 39.9600 -75.1700
wait 31
)";

class MapRunTest : public ::testing::TestWithParam<Profile> {
protected:
    static std::vector<std::string> Views(const std::vector<SimEvent>& events)
    {
        std::vector<std::string> views;
        for (const SimEvent& e : events) {
            if (e.kind != "view") {
                continue;
            }
            std::string view = e.Get("form");
            if (const auto windows = e.fields.get_child_optional("windows")) {
                for (const auto& window : *windows) {
                    view += " + " + window.second.get_value<std::string>();
                }
            }
            if (!e.Get("map").empty()) {
                view += " (map)";
            }
            // A map that moves on the same screen is a view of its own; one
            // line for a run of them is enough here.
            if (views.empty() || views.back() != view) {
                views.push_back(view);
            }
        }
        return views;
    }
    static std::vector<std::string> MapsDuring(const std::vector<SimEvent>& events, const std::string& stepText)
    {
        std::vector<std::string> maps;
        bool inStep = false;
        for (const SimEvent& e : events) {
            if (e.kind == "step") {
                inStep = e.Get("text") == stepText;
            } else if (inStep && e.kind == "view" && !e.Get("map").empty()) {
                maps.push_back(e.Get("map"));
            }
        }
        return maps;
    }
    // Pixels of the map area (below the title bar, above the softkey bar)
    // that are exactly this colour.
    static int CountColour(const Osp::Graphics::Bitmap& shot, const Osp::Graphics::Color& colour)
    {
        int count = 0;
        const int bar = shot.GetHeight() / 10;
        for (int y = bar; y < shot.GetHeight() - bar; ++y) {
            for (int x = 0; x < shot.GetWidth(); ++x) {
                Osp::Graphics::Color pixel;
                shot.GetPixel(x, y, pixel);
                count += pixel == colour ? 1 : 0;
            }
        }
        return count;
    }
    // Distinct colours in the map area: streets, blocks, water and names
    // make many; a blank ground makes one.
    static std::size_t Colours(const Osp::Graphics::Bitmap& shot)
    {
        std::vector<std::uint32_t> seen;
        const int bar = shot.GetHeight() / 10;
        for (int y = bar; y < shot.GetHeight() - bar; y += 3) {
            for (int x = 0; x < shot.GetWidth(); x += 3) {
                Osp::Graphics::Color pixel;
                shot.GetPixel(x, y, pixel);
                if (std::find(seen.begin(), seen.end(), pixel.GetRGB32()) == seen.end()) {
                    seen.push_back(pixel.GetRGB32());
                }
            }
        }
        return seen.size();
    }
};

TEST_P(MapRunTest, StoreMapRouteAndManeuversFromTheLandingPage)
{
    const Profile& profile = GetParam();
    SimRun run;
    ASSERT_EQ(0, run.Run(SCRIPT, std::string("--clock virtual --keyword coffee --screen ") + profile.screen))
        << run.Output();
    const std::vector<SimEvent> events = run.ReadEvents();

    EXPECT_EQ((std::vector<std::string>{"IDF_MAIN_FORM", "IDF_PROMO_PAGE_FORM", "IDF_STORE_MAP_FORM (map)",
                                        "IDF_PROMO_PAGE_FORM", "IDF_ROUTE_MAP_FORM + Popup Calculating Route... (map)",
                                        "IDF_ROUTE_MAP_FORM (map)", "IDF_ROUTE_MAP_FORM + OptionMenu (map)",
                                        "IDF_ROUTE_TURN_LIST_FORM", "IDF_ROUTE_MAP_FORM (map)", "IDF_PROMO_PAGE_FORM",
                                        "IDF_MAIN_FORM"}),
              Views(events));
    // Each move of the drag moved the map: a view change each. The double
    // press zooms in one level, unless the map came up at its closest (16).
    const std::vector<std::string> dragged = MapsDuring(events, "drag 100 150 130 170");
    ASSERT_EQ(8u, dragged.size());
    const double zoom = std::stod(dragged.back().substr(5));
    const std::vector<std::string> doubled = MapsDuring(events, "double 120 200");
    if (zoom < 16) {
        ASSERT_EQ(1u, doubled.size());
        EXPECT_DOUBLE_EQ(zoom + 1, std::stod(doubled[0].substr(5)));
    } else {
        EXPECT_TRUE(doubled.empty());
    }

    // The device moved: the app's next answer to the library's position
    // request is the GPS position.
    std::vector<std::string> located;
    for (const SimEvent& e : events) {
        if (e.kind == "location") {
            located.push_back(e.Get("lat") + " " + e.Get("lon"));
        }
    }
    ASSERT_FALSE(located.empty());
    EXPECT_EQ("39.960000 -75.170000", located.back());

    // The server recorded the map and the route with the store front.
    const boost::property_tree::ptree stats = run.ReadStats();
    std::vector<std::string> reports;
    for (const auto& report : stats.get_child("reports")) {
        reports.push_back(report.second.get<std::string>("actionType") + " " +
                          report.second.get<std::string>("campaignId") + " " +
                          report.second.get<std::string>("storeFrontId"));
    }
    // (The check-in after the last wait may bring the next ad's impression.)
    ASSERT_GE(reports.size(), 4u);
    reports.resize(4);
    EXPECT_EQ(
        (std::vector<std::string>{"IMPRESSION 3 0", "LANDINGPAGE 3 sf-phl-01", "MAP 3 sf-phl-01", "ROUTE 3 sf-phl-01"}),
        reports);

    // The maps are drawn streets with both pins; the route map has its red
    // line; the maneuver list is no map.
    const Osp::Graphics::Color red(255, 0, 0);
    for (const char* shot : {"store-map", "route-map", "route-menu", "maneuvers"}) {
        SCOPED_TRACE(shot);
        const std::unique_ptr<Osp::Graphics::Bitmap> picture = ReadShot(run.Folder() + "/shots/" + shot + ".png");
        ASSERT_NE(nullptr, picture);
        EXPECT_EQ(profile.width, picture->GetWidth());
        EXPECT_EQ(profile.height, picture->GetHeight());
        const std::string name = shot;
        if (name != "maneuvers") {
            EXPECT_GT(Colours(*picture), 20u) << "a map of streets has many colours";
        }
        const int redPixels = CountColour(*picture, red);
        if (name == "route-map" || name == "route-menu") {
            EXPECT_GT(redPixels, profile.width) << "the route's red line";
        } else {
            EXPECT_LT(redPixels, 10) << "no route line";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothScreens, MapRunTest,
                         ::testing::Values(Profile{"high", 480, 800}, Profile{"low", 240, 400}));

}}  // namespace VunaSim
