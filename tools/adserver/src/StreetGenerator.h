#pragma once

#include "StreetNetwork.h"

#include <cstdint>

namespace adserver {

// A street network for any place on Earth, the same every time it is asked for: the world
// is covered by one plan, and an area gets the part of it that lies there, so the map
// pictures of neighbouring tiles join and routes follow the drawn streets.
//
// The plan: north-south streets every BLOCK_X and east-west streets every BLOCK_Y Mercator
// metres, each shifted a little; every DISTRICT-th street is an avenue, every DISTRICT^2-th a
// boulevard, every DISTRICT^3-th a highway. Between the avenues a district may have a
// diagonal street from corner to corner, or else a park of a few blocks whose inner streets
// end at its edge. Rivers wind east-west through bands of RIVER_BAND metres, each between two
// east-west avenues; north-south avenues, diagonals and every third north-south street cross
// them on bridges, other streets end at the bank. A few local blocks are closed. Every
// street is open both ways.
class StreetGenerator {
public:
    static constexpr double BLOCK_X = 200.0;
    static constexpr double BLOCK_Y = 140.0;
    static constexpr long DISTRICT = 8;
    static constexpr double RIVER_BAND = 6400.0;
    // The most streets of one direction an area may hold at the class asked for.
    static constexpr long MAX_LINES = 1500;

    // The streets of at least the given class that lie in the area or cross its edge, with
    // the parks and rivers there (parks and diagonals only with local or avenue detail).
    // Throws std::invalid_argument when the area holds more than MAX_LINES streets.
    static StreetNetwork Generate(const MercatorBox& area, StreetClass minimum);

    // Where the streets lie and what they are.
    static double ColumnX(long index);
    static double RowY(long index);
    static StreetClass LineClass(long index);
    // How many streets of at least this class an area this wide would hold.
    static double LinesAcross(double metres, double block, StreetClass minimum);
};

}  // namespace adserver
