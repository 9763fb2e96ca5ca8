#pragma once
// A position on the earth in degrees (WGS84) with an altitude in metres.

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Locations {

class Coordinates : public Osp::Base::Object {
public:
    Coordinates() = default;
    ~Coordinates() override = default;
    Coordinates(const Coordinates&) = default;
    Coordinates& operator=(const Coordinates&) = default;

    // Latitude -90..90, longitude -180..180; E_INVALID_ARG otherwise, and the
    // value stays as it was.
    result Set(double latitude, double longitude, float altitude)
    {
        if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 180.0)) {
            return E_INVALID_ARG;
        }
        m_latitude = latitude;
        m_longitude = longitude;
        m_altitude = altitude;
        return E_SUCCESS;
    }
    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    float GetAltitude() const { return m_altitude; }

private:
    double m_latitude = 0.0;
    double m_longitude = 0.0;
    float m_altitude = 0.0f;
};

}}  // namespace Osp::Locations
