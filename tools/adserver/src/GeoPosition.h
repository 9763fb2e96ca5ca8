#pragma once

#include <optional>
#include <string_view>

namespace adserver {

// A position on the earth in decimal degrees.
struct GeoPosition {
    double latitude = 0.0;
    double longitude = 0.0;

    // Reads "LAT,LON" as the ad request's geoLocation carries it. Nothing unless both are
    // complete finite decimal numbers within [-90, 90] and [-180, 180].
    static std::optional<GeoPosition> Parse(std::string_view text);

    // Reads one decimal number that must fill the whole text; nothing otherwise.
    static std::optional<double> ParseNumber(std::string_view text);

    // Great-circle distance in metres (haversine, mean earth radius).
    double DistanceTo(const GeoPosition& other) const;

    // The position about northMetres north and eastMetres east of this one, still on the
    // globe: north of a pole it goes south instead, and longitudes wrap round.
    GeoPosition Moved(double northMetres, double eastMetres) const;
};

}  // namespace adserver
