/*
 * Converts between degrees and Web Mercator metres on a sphere of EARTH_RADIUS, and derives from a
 * Mercator position the ground scale and the 256-pixel tile zoom level.
 */
#include "Mercator.h"

#include <algorithm>
#include <cmath>

namespace adserver {
namespace {

constexpr double PI = 3.14159265358979323846;

}  // namespace

MercatorBox MercatorBox::Around(const std::vector<MercatorPoint>& points)
{
    // points.at(0) throws std::out_of_range for an empty vector before any other element is read.
    MercatorBox box{points.at(0).x, points[0].y, points[0].x, points[0].y};
    for (const MercatorPoint& p : points) {
        box.west = std::min(box.west, p.x);
        box.east = std::max(box.east, p.x);
        box.south = std::min(box.south, p.y);
        box.north = std::max(box.north, p.y);
    }
    return box;
}

MercatorPoint Mercator::FromDegrees(double latitude, double longitude)
{
    // The clamp keeps tan finite, since at ±90 degrees it would reach infinity.
    const double phi = std::clamp(latitude, -MAX_LATITUDE, MAX_LATITUDE) * PI / 180.0;
    return MercatorPoint{EARTH_RADIUS * longitude * PI / 180.0,
                         EARTH_RADIUS * std::log(std::tan(PI / 4.0 + phi / 2.0))};
}

void Mercator::ToDegrees(const MercatorPoint& point, double& latitude, double& longitude)
{
    longitude = point.x / EARTH_RADIUS * 180.0 / PI;
    latitude = (2.0 * std::atan(std::exp(point.y / EARTH_RADIUS)) - PI / 2.0) * 180.0 / PI;
}

double Mercator::GroundScale(const MercatorPoint& point)
{
    // 1 / cosh(y / R) equals the cosine of the point's latitude.
    return 1.0 / std::cosh(point.y / EARTH_RADIUS);
}

double Mercator::ZoomForMetresPerPixel(double metresPerPixel)
{
    // At zoom 0 one 256-pixel tile spans the world's 2πR metres, and each zoom level halves the
    // metres per pixel. For example, 2πR / 256 / 4 metres per pixel gives zoom 2.
    return std::log2(2.0 * PI * EARTH_RADIUS / 256.0 / metresPerPixel);
}

}  // namespace adserver
