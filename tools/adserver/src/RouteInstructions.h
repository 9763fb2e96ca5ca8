#pragma once

#include "RoutePlanner.h"
#include "StreetNetwork.h"

#include <string>
#include <vector>

namespace adserver {

// Turns a path through the street network into maneuvers: one per street followed, with an
// instruction made from the turn onto it ("Head north on 12th Street", "Turn left onto Walnut
// Street", "Bear right onto Broadway", "Continue onto Market Street", "Make a U-turn onto ..."),
// then "Arrive at your destination".
class RouteInstructions {
public:
    // path: the nodes in order; streets[k]: the edge from path[k] to path[k + 1].
    static PlannedRoute Describe(const StreetNetwork& network, const std::vector<int>& path,
                                 const std::vector<int>& streets, RouteGoal goal);

    // The instruction for a change of direction, degrees clockwise (right) from straight on.
    static std::string Turn(double degrees, const std::string& street);
    // "north", "northeast", ... for a bearing in degrees clockwise from north.
    static const char* Compass(double bearing);
    // Metres per second on a street of that class.
    static double Speed(StreetClass kind, RouteGoal goal);
};

}  // namespace adserver
