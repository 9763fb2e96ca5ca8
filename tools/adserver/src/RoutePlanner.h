#pragma once

#include "Mercator.h"
#include "StreetNetwork.h"

#include <optional>
#include <string>
#include <vector>

namespace adserver {

enum class RouteGoal { Shortest, Fastest, Walk };

// One instruction of a route and the stretch it leads along.
struct Maneuver {
    std::string instruction;  // "Turn left onto Walnut Street"
    double metres = 0.0;      // on the ground
    double seconds = 0.0;
    std::vector<MercatorPoint> line;  // the stretch; empty for the arrival
};

struct PlannedRoute {
    std::vector<MercatorPoint> line;  // from the street point nearest the start to the one nearest the end
    std::vector<Maneuver> maneuvers;  // the last is "Arrive at your destination"
    double metres = 0.0;
    double seconds = 0.0;
};

// Routes on the generated street network: each waypoint is taken to the nearest point of a
// street (of the largest connected part of the network), and the legs between them are the
// shortest (or fastest) paths found with Boost.Graph's Dijkstra. Long routes use the local
// streets near the waypoints and only larger streets in between.
class RoutePlanner {
public:
    // The farthest apart two waypoints may be, in Mercator metres.
    static constexpr double MAX_SPAN = 3.0e6;

    // Nothing when there is no such route (waypoints too far apart, or no street connects them).
    static std::optional<PlannedRoute> Plan(const std::vector<MercatorPoint>& waypoints, RouteGoal goal);
    // The same on a network given whole (tests build small ones by hand).
    static std::optional<PlannedRoute> PlanOn(StreetNetwork network, const std::vector<MercatorPoint>& waypoints,
                                              RouteGoal goal);
};

}  // namespace adserver
