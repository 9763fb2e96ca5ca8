/*
 * Reads, measures and shifts positions in degrees. Parse splits "LAT,LON" at the first comma and
 * checks each half with ParseNumber, where a strict character scan decides the form before strtod
 * computes the value. DistanceTo and Moved both use the same mean earth radius.
 */
#include "GeoPosition.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace adserver {
namespace {

constexpr double EARTH_RADIUS_METRES = 6371008.8;
constexpr double PI = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * PI / 180.0;
}

}  // namespace

std::optional<double> GeoPosition::ParseNumber(std::string_view text)
{
    // strtod would skip leading blanks and accept hex, "inf" and "nan": only plain decimals
    // with an optional sign, digits and one point get through.
    if (text.empty() || text.size() > 64) {
        return std::nullopt;
    }
    // Example: "-12.5" passes. "+" and "." fail for lack of digits, "1.2.3" fails at the second
    // point, and " 5" and "1e3" fail at the blank and at the e.
    bool digits = false;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (!((c == '-' || c == '+') && i == 0)) {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (errno != 0 || end != copy.c_str() + copy.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<GeoPosition> GeoPosition::Parse(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> latitude = ParseNumber(text.substr(0, comma));
    // Everything after the first comma goes to the longitude, so "1,2,3" fails there on the second
    // comma; a blank around the comma fails too.
    const std::optional<double> longitude = ParseNumber(text.substr(comma + 1));
    if (!latitude || !longitude || std::fabs(*latitude) > 90.0 || std::fabs(*longitude) > 180.0) {
        return std::nullopt;
    }
    return GeoPosition{*latitude, *longitude};
}

double GeoPosition::DistanceTo(const GeoPosition& other) const
{
    const double dLat = Radians(other.latitude - latitude);
    const double dLon = Radians(other.longitude - longitude);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(Radians(latitude)) *
                                                                   std::cos(Radians(other.latitude)) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push a just above 1 for antipodal points.
    const double clamped = a > 1.0 ? 1.0 : a;
    return 2.0 * EARTH_RADIUS_METRES * std::asin(std::sqrt(clamped));
}

GeoPosition GeoPosition::Moved(double northMetres, double eastMetres) const
{
    const double degreesPerMetre = 180.0 / (PI * EARTH_RADIUS_METRES);
    double north = northMetres * degreesPerMetre;
    // Example: 20 km north from latitude 89.9 would reach about 90.08, so the move goes 20 km
    // south instead.
    if (std::fabs(latitude + north) > 90.0) {
        north = -north;
    }
    const double movedLatitude = latitude + north;
    // Near a pole a metre east spans many degrees; the cosine is kept off zero.
    const double cosine = std::max(std::cos(Radians(movedLatitude)), 0.01);
    // At latitude 60 the cosine is 0.5, so 1000 m east is about 0.018 degrees; the floor of 0.01
    // caps this at 100 times the equator's value.
    double movedLongitude = longitude + eastMetres * degreesPerMetre / cosine;
    // Example: 190 becomes -170 and -185 becomes 175.
    movedLongitude = std::remainder(movedLongitude, 360.0);  // into [-180, 180]
    return GeoPosition{movedLatitude, movedLongitude};
}

}  // namespace adserver
