#include "RoutePlanner.h"

#include "RouteInstructions.h"
#include "StreetGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace adserver { namespace {

// A small town on the equator (where a Mercator metre is a metre), laid out by hand:
//
//      (0,200) C-------------- D (400,200)        C-D Hill Road (avenue)
//              |               |
//              A Mill St ------ B (400,0)          A-C First St, B-D Second St
//      (0,0)                                      A-B Mill Street (local)
//
StreetNetwork Town()
{
    StreetNetwork town;
    town.nodes = {StreetNode{{0, 0}, 1}, StreetNode{{400, 0}, 2}, StreetNode{{0, 200}, 3}, StreetNode{{400, 200}, 4}};
    town.edges = {
        StreetEdge{0, 1, "Mill Street", StreetClass::Local}, StreetEdge{0, 2, "First Street", StreetClass::Local},
        StreetEdge{1, 3, "Second Street", StreetClass::Local}, StreetEdge{2, 3, "Hill Road", StreetClass::Avenue}};
    return town;
}

std::vector<std::string> Instructions(const PlannedRoute& route)
{
    std::vector<std::string> texts;
    for (const Maneuver& m : route.maneuvers) {
        texts.push_back(m.instruction);
    }
    return texts;
}

TEST(RoutePlannerTest, TheShortestWayAndItsTurns)
{
    // From beside First Street, 50 north of A, to beside Second Street, 100 north of B: by
    // Mill Street it is 50 + 400 + 100 metres, by Hill Road 150 + 400 + 100.
    const std::optional<PlannedRoute> route =
        RoutePlanner::PlanOn(Town(), {MercatorPoint{-5, 50}, MercatorPoint{405, 100}}, RouteGoal::Shortest);
    ASSERT_TRUE(route);
    EXPECT_NEAR(550.0, route->metres, 1e-6);
    ASSERT_EQ(4u, route->line.size());
    EXPECT_NEAR(0.0, route->line.front().x, 1e-9) << "the start is taken onto the street";
    EXPECT_NEAR(50.0, route->line.front().y, 1e-9);
    EXPECT_NEAR(400.0, route->line.back().x, 1e-9);
    EXPECT_NEAR(100.0, route->line.back().y, 1e-9);
    EXPECT_EQ((std::vector<std::string>{"Head south on First Street", "Turn left onto Mill Street",
                                        "Turn left onto Second Street", "Arrive at your destination"}),
              Instructions(*route));
    const double lengths[] = {50.0, 400.0, 100.0, 0.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lengths[i], route->maneuvers[i].metres, 1e-6) << i;
    }
    EXPECT_TRUE(route->maneuvers.back().line.empty());
}

TEST(RoutePlannerTest, ShortestAndFastestChooseDifferentWays)
{
    // From Mill Street 60 east of A to D: along Mill Street and up Second Street (540 metres
    // of local street) is shorter; up First Street and along Hill Road (an avenue) is quicker.
    const StreetNetwork town = Town();
    const std::vector<MercatorPoint> trip = {MercatorPoint{60, 0}, MercatorPoint{400, 200}};
    const std::optional<PlannedRoute> shortest = RoutePlanner::PlanOn(town, trip, RouteGoal::Shortest);
    const std::optional<PlannedRoute> fastest = RoutePlanner::PlanOn(town, trip, RouteGoal::Fastest);
    ASSERT_TRUE(shortest && fastest);
    EXPECT_NEAR(540.0, shortest->metres, 1e-6);
    EXPECT_NEAR(660.0, fastest->metres, 1e-6);
    EXPECT_LT(fastest->seconds, shortest->seconds);
    EXPECT_EQ((std::vector<std::string>{"Head east on Mill Street", "Turn left onto Second Street",
                                        "Arrive at your destination"}),
              Instructions(*shortest));
    EXPECT_EQ((std::vector<std::string>{"Head west on Mill Street", "Turn right onto First Street",
                                        "Turn right onto Hill Road", "Arrive at your destination"}),
              Instructions(*fastest));
    EXPECT_NEAR(60.0, fastest->maneuvers[0].metres, 1e-6);
    EXPECT_NEAR(200.0, fastest->maneuvers[1].metres, 1e-6);
    EXPECT_NEAR(400.0, fastest->maneuvers[2].metres, 1e-6);
}

TEST(RoutePlannerTest, NoStreetConnectsSeparateTowns)
{
    StreetNetwork two = Town();
    two.nodes.push_back(StreetNode{{5000, 5000}, 9});
    two.nodes.push_back(StreetNode{{5200, 5000}, 10});
    two.edges.push_back(StreetEdge{4, 5, "Lonely Lane", StreetClass::Local});
    two.nodes.push_back(StreetNode{{5000, 5100}, 11});
    two.nodes.push_back(StreetNode{{5200, 5100}, 12});
    two.edges.push_back(StreetEdge{6, 7, "Far Lane", StreetClass::Local});
    // The second town is out of reach of the larger first one.
    EXPECT_FALSE(RoutePlanner::PlanOn(two, {MercatorPoint{0, 0}, MercatorPoint{5100, 5000}}, RouteGoal::Shortest));
    EXPECT_FALSE(
        RoutePlanner::Plan({MercatorPoint{0, 0}, MercatorPoint{RoutePlanner::MAX_SPAN + 1, 0}}, RouteGoal::Shortest));
}

TEST(RoutePlannerTest, TurnsAndHeadingsHaveTheirWords)
{
    const struct {
        double degrees;
        const char* text;
    } turns[] = {
        {0.0, "Continue onto X"},     {20.0, "Continue onto X"},       {-40.0, "Bear left onto X"},
        {45.0, "Bear right onto X"},  {90.0, "Turn right onto X"},     {-90.0, "Turn left onto X"},
        {-140.0, "Turn left onto X"}, {170.0, "Make a U-turn onto X"}, {-180.0, "Make a U-turn onto X"},
    };
    for (const auto& t : turns) {
        EXPECT_EQ(t.text, RouteInstructions::Turn(t.degrees, "X")) << t.degrees;
    }
    const struct {
        double bearing;
        const char* name;
    } headings[] = {{0.0, "north"},  {44.0, "northeast"},  {90.0, "east"},  {181.0, "south"},
                    {250.0, "west"}, {330.0, "northwest"}, {359.0, "north"}};
    for (const auto& h : headings) {
        EXPECT_STREQ(h.name, RouteInstructions::Compass(h.bearing)) << h.bearing;
    }
}

// On the generated city: every street is open both ways, and the route runs along the
// network's streets from one crossing to the next.
TEST(RoutePlannerTest, GeneratedCityRoutesFollowItsStreetsBothWays)
{
    const MercatorPoint hall = Mercator::FromDegrees(39.9526, -75.1652);
    const MercatorPoint store = Mercator::FromDegrees(39.9580, -75.1450);
    const std::optional<PlannedRoute> there = RoutePlanner::Plan({hall, store}, RouteGoal::Shortest);
    const std::optional<PlannedRoute> back = RoutePlanner::Plan({store, hall}, RouteGoal::Shortest);
    ASSERT_TRUE(there && back);
    EXPECT_NEAR(there->metres, back->metres, 1e-3);
    // At least the distance as the crow flies, and not absurdly more on a grid.
    const double crow = std::hypot(store.x - hall.x, store.y - hall.y) * Mercator::GroundScale(hall);
    EXPECT_GE(there->metres, crow - 1.0);
    EXPECT_LE(there->metres, crow * 1.6);
    EXPECT_EQ(0u, there->maneuvers.front().instruction.find("Head "));

    // Every piece of the line after the first lies along a street of the network.
    const StreetNetwork city = StreetGenerator::Generate(
        MercatorBox{hall.x - 3000, hall.y - 3000, store.x + 3000, store.y + 3000}, StreetClass::Local);
    std::set<std::pair<long long, long long>> nodes;
    for (const StreetNode& node : city.nodes) {
        nodes.emplace(std::llround(node.at.x * 100), std::llround(node.at.y * 100));
    }
    for (std::size_t i = 1; i + 1 < there->line.size(); ++i) {
        EXPECT_EQ(1u, nodes.count({std::llround(there->line[i].x * 100), std::llround(there->line[i].y * 100)}))
            << "point " << i << " is not a crossing of the network";
    }
}

}}  // namespace adserver
