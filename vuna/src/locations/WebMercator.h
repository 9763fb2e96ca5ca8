#pragma once
// The Web Mercator projection in world units: the whole world is the square
// 0..1 (x east from 180 degrees west, y south from about 85.05 degrees
// north). At zoom level z the square is TILE_SIZE * 2^z pixels wide.

#include <cmath>

namespace Osp { namespace Locations { namespace Services {

struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
};

class WebMercator {
public:
    static const int TILE_SIZE = 256;
    // The latitude at which the square ends: atan(sinh(pi)).
    static constexpr double MAX_LATITUDE = 85.0511287798066;

    // False for a latitude beyond MAX_LATITUDE (or not a number).
    static bool Project(double latitude, double longitude, WorldPoint& point);
    static void Unproject(const WorldPoint& point, double& latitude, double& longitude);
    static double WorldPixels(double zoom) { return TILE_SIZE * std::exp2(zoom); }
    // x folded into 0..1, the world repeating east and west.
    static double WrapX(double x) { return x - std::floor(x); }

    WebMercator() = delete;
};

}}}  // namespace Osp::Locations::Services
