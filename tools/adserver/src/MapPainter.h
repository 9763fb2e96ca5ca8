#pragma once

#include "StreetGenerator.h"

#include <string>

namespace adserver {

// Draws the generated street network of an area as a street map, with cairo (shapes) and
// pango (names): land, parks, rivers, streets by class with their casings, street, park and
// river names. What is shown follows the scale: local streets and their names close up,
// avenues, boulevards and highways farther out. Labels are placed by where they are on Earth,
// never by the picture's edges, so neighbouring pictures join.
class MapPainter {
public:
    static constexpr int MAX_SIDE = 1024;

    // A PNG of width x height pixels showing the Mercator area. Throws std::invalid_argument
    // for a size out of range or an empty area, std::runtime_error when cairo fails.
    static std::string Paint(const MercatorBox& area, int width, int height);

    // The detail shown at a zoom level (256-pixel tiles); below the highways nothing but land.
    static bool DetailAt(double zoom, StreetClass& minimum);
};

}  // namespace adserver
