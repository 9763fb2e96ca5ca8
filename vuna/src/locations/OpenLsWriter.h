#pragma once
// Writes the OpenLS 1.1 requests a "Sylmorn" provider posts to its host.
// The header carries the client's name and password; provider properties
// travel as Property elements of the header, which a host may ignore.
// Positions are "latitude longitude" in degrees (EPSG:4326).

#include <map>
#include <string>
#include <vector>

#include "locations/SylmornAccount.h"
#include "vuna/locations/Coordinates.h"
#include "vuna/locations/services/RouteServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

typedef std::map<std::string, std::string> ProviderProperties;

class OpenLsWriter {
public:
    // A DetermineRouteRequest through the waypoints (start, via points, end).
    static std::string RouteRequest(const SylmornAccount& account, unsigned long requestId,
                                    const std::vector<Coordinates>& waypoints,
                                    const RouteServicePreferences& preferences);
    // A PortrayMapRequest for a PNG of width x height pixels showing the area
    // between the two latitudes and longitudes, returned inline.
    static std::string PortrayalRequest(const SylmornAccount& account, const ProviderProperties& properties,
                                        unsigned long requestId, double minLatitude, double minLongitude,
                                        double maxLatitude, double maxLongitude, int width, int height);

    // The preferences' properties in UTF-8 (a property that is not valid
    // UTF-16 is left out).
    static ProviderProperties PropertiesOf(const ServicePreferences& preferences);
    // The OpenLS name of a distance unit ("M", "KM", "MI", "YD", "FT").
    static const char* DistanceUnitName(DistanceUnit unit);

    OpenLsWriter() = delete;
};

}}}  // namespace Osp::Locations::Services
