/*
 * Holds a latitude/longitude box and accepts only corners within degree range whose minimum is not
 * above the maximum. A rejected Set leaves the previous bounds untouched. The centre and the
 * containment test are plain arithmetic on the stored bounds, with no wrap across the date line.
 */
#include "vuna/locations/RectangleGeographicArea.h"

#include <algorithm>

namespace Osp { namespace Locations {

namespace {

// A NaN fails both comparisons, so it is rejected here and in IsLongitude.
bool IsLatitude(double value)
{
    return value >= -90.0 && value <= 90.0;
}

bool IsLongitude(double value)
{
    return value >= -180.0 && value <= 180.0;
}

}  // namespace

result RectangleGeographicArea::Set(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude)
{
    // Equal minimum and maximum are allowed, which gives a box that is a single point or a line.
    if (!IsLatitude(minLatitude) || !IsLatitude(maxLatitude) || !IsLongitude(minLongitude) ||
        !IsLongitude(maxLongitude) || minLatitude > maxLatitude || minLongitude > maxLongitude) {
        SetLastResult(E_INVALID_ARG);
        return E_INVALID_ARG;
    }
    m_minLatitude = minLatitude;
    m_minLongitude = minLongitude;
    m_maxLatitude = maxLatitude;
    m_maxLongitude = maxLongitude;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

result RectangleGeographicArea::Set(const Coordinates& corner1, const Coordinates& corner2)
{
    // Corner order does not matter: (10, 20) and (5, 30) give minimum (5, 20) and maximum (10,
    // 30).
    return Set(std::min(corner1.GetLatitude(), corner2.GetLatitude()),
               std::min(corner1.GetLongitude(), corner2.GetLongitude()),
               std::max(corner1.GetLatitude(), corner2.GetLatitude()),
               std::max(corner1.GetLongitude(), corner2.GetLongitude()));
}

Coordinates RectangleGeographicArea::GetCenter() const
{
    Coordinates center;
    // The centre is the arithmetic mean, so a box from longitude -170 to 170 has its centre at
    // longitude 0.
    center.Set((m_minLatitude + m_maxLatitude) / 2.0, (m_minLongitude + m_maxLongitude) / 2.0, 0.0f);
    return center;
}

bool RectangleGeographicArea::Contains(const Coordinates& coordinates) const
{
    // Edges are inclusive, so a point exactly on a bound is contained.
    return coordinates.GetLatitude() >= m_minLatitude && coordinates.GetLatitude() <= m_maxLatitude &&
           coordinates.GetLongitude() >= m_minLongitude && coordinates.GetLongitude() <= m_maxLongitude;
}

}}  // namespace Osp::Locations
