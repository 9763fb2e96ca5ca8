#pragma once

#include "Mercator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace adserver {

// How important a street is: it decides how wide it is drawn, from which zoom level on it
// is shown, and how fast a car goes on it.
enum class StreetClass { Local = 0, Avenue = 1, Boulevard = 2, Highway = 3 };

struct StreetNode {
    MercatorPoint at;
    std::uint64_t key = 0;  // the same crossing has the same key in every network generated
};

// A straight piece of street between two nodes; every street is open both ways.
struct StreetEdge {
    int from = 0;
    int to = 0;
    std::string name;
    StreetClass kind = StreetClass::Local;
};

struct Park {
    MercatorPoint southWest;
    MercatorPoint northEast;
    std::string name;
};

struct River {
    std::vector<MercatorPoint> line;  // west to east, along the middle of the water
    double width = 0.0;               // Mercator metres
    std::string name;
};

// The streets, parks and rivers of an area, in Web Mercator metres.
struct StreetNetwork {
    std::vector<StreetNode> nodes;
    std::vector<StreetEdge> edges;
    std::vector<Park> parks;
    std::vector<River> rivers;
};

}  // namespace adserver
