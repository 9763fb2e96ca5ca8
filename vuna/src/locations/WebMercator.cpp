/*
 * Converts between degrees of latitude and longitude and world units, in both directions.
 */
#include "locations/WebMercator.h"

namespace Osp { namespace Locations { namespace Services {

namespace {

const double PI = 3.14159265358979323846;

}  // namespace

bool WebMercator::Project(double latitude, double longitude, WorldPoint& point)
{
    // The test is written as a negated <= so a NaN latitude also fails. Longitude is not wrapped,
    // so 540 gives x 2.0.
    if (!(std::fabs(latitude) <= MAX_LATITUDE) || !std::isfinite(longitude)) {
        return false;
    }
    const double phi = latitude * PI / 180.0;
    point.x = (longitude + 180.0) / 360.0;
    point.y = 0.5 - std::log(std::tan(PI / 4.0 + phi / 2.0)) / (2.0 * PI);
    return true;
}

void WebMercator::Unproject(const WorldPoint& point, double& latitude, double& longitude)
{
    // x is folded first, so x 1.0 (longitude 180) comes back as -180.
    longitude = WrapX(point.x) * 360.0 - 180.0;
    latitude = std::atan(std::sinh(PI * (1.0 - 2.0 * point.y))) * 180.0 / PI;
}

}}}  // namespace Osp::Locations::Services
