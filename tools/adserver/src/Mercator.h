#pragma once

#include <vector>

namespace adserver {

// A point in Web Mercator metres (EPSG:3857): x east, y north, 0, 0 where the equator
// meets the prime meridian. Near a point, one metre on the ground is 1 / cos(latitude)
// Mercator metres in every direction.
struct MercatorPoint {
    double x = 0.0;
    double y = 0.0;
};

// An area in Web Mercator metres.
struct MercatorBox {
    double west = 0.0;
    double south = 0.0;
    double east = 0.0;
    double north = 0.0;

    // The smallest box holding the points (which must not be empty).
    static MercatorBox Around(const std::vector<MercatorPoint>& points);
};

class Mercator {
public:
    static constexpr double EARTH_RADIUS = 6378137.0;
    static constexpr double MAX_LATITUDE = 85.0511287798066;

    // Latitudes beyond MAX_LATITUDE are taken as MAX_LATITUDE.
    static MercatorPoint FromDegrees(double latitude, double longitude);
    static void ToDegrees(const MercatorPoint& point, double& latitude, double& longitude);
    // Ground metres per Mercator metre at the point's latitude.
    static double GroundScale(const MercatorPoint& point);
    // The zoom level (256-pixel tiles) at which one pixel covers this many Mercator metres.
    static double ZoomForMetresPerPixel(double metresPerPixel);
};

}  // namespace adserver
