#pragma once
// An area on the earth bounded by two latitudes and two longitudes (degrees,
// WGS84). The area never crosses the 180th meridian: its western edge is the
// smaller longitude.

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"
#include "vuna/locations/Coordinates.h"

namespace Osp { namespace Locations {

class RectangleGeographicArea : public Osp::Base::Object {
public:
    RectangleGeographicArea() = default;
    ~RectangleGeographicArea() override = default;
    RectangleGeographicArea(const RectangleGeographicArea&) = default;
    RectangleGeographicArea& operator=(const RectangleGeographicArea&) = default;

    // E_INVALID_ARG for a latitude outside -90..90, a longitude outside
    // -180..180, or a minimum above its maximum; the area stays as it was.
    result Set(double minLatitude, double minLongitude, double maxLatitude, double maxLongitude);
    // The smallest area holding both corners, whichever way round they are given.
    result Set(const Coordinates& corner1, const Coordinates& corner2);

    double GetMinLatitude() const { return m_minLatitude; }
    double GetMinLongitude() const { return m_minLongitude; }
    double GetMaxLatitude() const { return m_maxLatitude; }
    double GetMaxLongitude() const { return m_maxLongitude; }
    Coordinates GetCenter() const;
    // Edges included.
    bool Contains(const Coordinates& coordinates) const;

private:
    double m_minLatitude = 0.0;
    double m_minLongitude = 0.0;
    double m_maxLatitude = 0.0;
    double m_maxLongitude = 0.0;
};

}}  // namespace Osp::Locations
