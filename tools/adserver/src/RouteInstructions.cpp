/*
 * Turns a path through a StreetNetwork into a PlannedRoute of turn-by-turn steps. Describe walks
 * path and streets together, with streets[k] joining path[k] to path[k+1], so path needs one node
 * more than streets. Consecutive edges with the same street name merge into one Maneuver. A name
 * change starts a new one, worded by Compass for the first and by Turn after that. Each edge adds
 * its ground length and its time at Speed to both the maneuver and the route. A final maneuver
 * with no line marks arrival.
 */
#include "RouteInstructions.h"

#include <cmath>

namespace adserver {
namespace {

constexpr double PI = 3.14159265358979323846;

// Degrees clockwise from north, from a to b.
double Bearing(const MercatorPoint& a, const MercatorPoint& b)
{
    const double degrees = std::atan2(b.x - a.x, b.y - a.y) * 180.0 / PI;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double GroundLength(const MercatorPoint& a, const MercatorPoint& b)
{
    // Mercator distance is converted to metres with the ground scale at the segment's midpoint.
    return std::hypot(b.x - a.x, b.y - a.y) * Mercator::GroundScale(MercatorPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

}  // namespace

const char* RouteInstructions::Compass(double bearing)
{
    static const char* const NAMES[] = {"north", "northeast", "east", "southeast",
                                        "south", "southwest", "west", "northwest"};
    // The double fmod folds any bearing, negative ones too, into [0, 360): -90 becomes 270.
    const double wrapped = std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0);
    // Each name covers 45 degrees centred on its direction: 350 gives floor(372.5/45) = 8, which
    // wraps to north, and 270 gives 6, west.
    return NAMES[static_cast<int>(std::floor((wrapped + 22.5) / 45.0)) % 8];
}

std::string RouteInstructions::Turn(double degrees, const std::string& street)
{
    const double size = std::fabs(degrees);
    const char* side = degrees > 0.0 ? "right" : "left";
    if (size < 25.0) {
        return "Continue onto " + street;
    }
    if (size < 60.0) {
        return std::string("Bear ") + side + " onto " + street;
    }
    if (size < 150.0) {
        return std::string("Turn ") + side + " onto " + street;
    }
    return "Make a U-turn onto " + street;
}

double RouteInstructions::Speed(StreetClass kind, RouteGoal goal)
{
    if (goal == RouteGoal::Walk) {
        // Speeds are in metres per second. Walking ignores the street class; driving converts km/h
        // by dividing by 3.6.
        return 1.4;
    }
    switch (kind) {
    case StreetClass::Local:
        return 30.0 / 3.6;
    case StreetClass::Avenue:
        return 50.0 / 3.6;
    case StreetClass::Boulevard:
        return 70.0 / 3.6;
    case StreetClass::Highway:
        break;
    }
    return 100.0 / 3.6;
}

PlannedRoute RouteInstructions::Describe(const StreetNetwork& network, const std::vector<int>& path,
                                         const std::vector<int>& streets, RouteGoal goal)
{
    PlannedRoute route;
    for (int node : path) {
        route.line.push_back(network.nodes[node].at);
    }
    double lastBearing = 0.0;
    for (std::size_t k = 0; k < streets.size(); ++k) {
        const StreetEdge& edge = network.edges[streets[k]];
        const MercatorPoint& from = network.nodes[path[k]].at;
        const MercatorPoint& to = network.nodes[path[k + 1]].at;
        const double metres = GroundLength(from, to);
        // A zero-length edge has no bearing, so it adds no maneuver, no length and no lastBearing
        // update.
        if (metres <= 0.0) {
            continue;
        }
        const double bearing = Bearing(from, to);
        // streets[k - 1] is read only once a maneuver exists, which needs an earlier edge, so k is
        // at least 1 there.
        const bool sameStreet = !route.maneuvers.empty() && edge.name == network.edges[streets[k - 1]].name;
        if (!sameStreet) {
            Maneuver maneuver;
            if (route.maneuvers.empty()) {
                maneuver.instruction = std::string("Head ") + Compass(bearing) + " on " + edge.name;
            } else {
                double turn = bearing - lastBearing;
                // Folds the change into [-180, 180): turning from 350 to 10 gives -340, which
                // becomes 20, a "Continue onto".
                turn -= 360.0 * std::floor((turn + 180.0) / 360.0);
                maneuver.instruction = Turn(turn, edge.name);
            }
            maneuver.line.push_back(from);
            route.maneuvers.push_back(std::move(maneuver));
        }
        Maneuver& current = route.maneuvers.back();
        current.line.push_back(to);
        current.metres += metres;
        current.seconds += metres / Speed(edge.kind, goal);
        route.metres += metres;
        route.seconds += metres / Speed(edge.kind, goal);
        lastBearing = bearing;
    }
    Maneuver arrival;
    arrival.instruction = "Arrive at your destination";
    route.maneuvers.push_back(std::move(arrival));
    return route;
}

}  // namespace adserver
