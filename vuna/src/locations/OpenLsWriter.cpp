/*
 * Builds OpenLS 1.1 request documents as plain strings. Each public builder first calls Begin,
 * which writes the XML prolog, the XLS root, a RequestHeader holding the escaped client name,
 * password and one Property element per provider property, and the opening Request element. The
 * builder then appends its method-specific body and ends with END. Coordinates go through
 * Position, so every position is written as "latitude longitude" with ten decimals. The request id
 * comes from the caller and is written unchanged into requestID.
 */
#include "locations/OpenLsWriter.h"

#include <cstdio>

#include "xmlguard/XMLEscape.h"

namespace Osp { namespace Locations { namespace Services {

namespace {

// Every caller places the result inside a double-quoted attribute; apostrophes are escaped as
// well.
std::string Escape(const std::string& text)
{
    return xmlguard::EscapeText(text, xmlguard::Apostrophe::Escaped);
}

std::string Position(double latitude, double longitude)
{
    // In degree range a latitude such as -90.0000000000 takes 14 characters and a longitude at
    // most 15, so the pair, the space and the terminator fit in 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%.10f %.10f", latitude, longitude);
    return text;
}

std::string Begin(const SylmornAccount& account, const ProviderProperties& properties, unsigned long requestId,
                  const char* method)
{
    // The prolog declares UTF-8, and the strings spliced in below come from ToUtf8 or
    // PropertiesOf.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" "
                      "version=\"1.1\">\n";
    out += "<RequestHeader clientName=\"" + Escape(account.clientName) + "\" clientPassword=\"" +
           Escape(account.clientPassword) + "\" srsName=\"EPSG:4326\">";
    for (const auto& property : properties) {
        out += "<Property name=\"" + Escape(property.first) + "\" value=\"" + Escape(property.second) + "\"/>";
    }
    out += "</RequestHeader>\n";
    // Neither value is escaped: the method is one of the two literal names the builders pass, and
    // the id is written with digits only.
    out += "<Request methodName=\"" + std::string(method) + "\" requestID=\"" + std::to_string(requestId) +
           "\" version=\"1.1\">\n";
    return out;
}

// Closes the Request and XLS elements that Begin opened; every builder appends it last.
const char* const END = "</Request>\n</XLS>\n";

}  // namespace

// Converts each key and value to UTF-8 and drops a pair when either conversion fails. The result
// is a std::map, so the header lists the properties sorted by their UTF-8 keys.
ProviderProperties OpenLsWriter::PropertiesOf(const ServicePreferences& preferences)
{
    ProviderProperties properties;
    for (const auto& property : preferences.GetProperties()) {
        std::string key;
        std::string value;
        if (ToUtf8(property.first, key) && ToUtf8(property.second, value)) {
            properties[key] = value;
        }
    }
    return properties;
}

// DISTANCE_UNIT_METER, and any value outside the four named cases, falls through to "M".
const char* OpenLsWriter::DistanceUnitName(DistanceUnit unit)
{
    switch (unit) {
    case DISTANCE_UNIT_KILOMETER:
        return "KM";
    case DISTANCE_UNIT_MILE:
        return "MI";
    case DISTANCE_UNIT_YARD:
        return "YD";
    case DISTANCE_UNIT_FOOT:
        return "FT";
    case DISTANCE_UNIT_METER:
        break;
    }
    return "M";
}

std::string OpenLsWriter::RouteRequest(const SylmornAccount& account, unsigned long requestId,
                                       const std::vector<Coordinates>& waypoints,
                                       const RouteServicePreferences& preferences)
{
    // The route request reads its properties from the preferences itself, while PortrayalRequest
    // takes them already converted.
    std::string out = Begin(account, PropertiesOf(preferences), requestId, "DetermineRouteRequest");
    out += "<DetermineRouteRequest distanceUnit=\"" + std::string(DistanceUnitName(preferences.GetDistanceUnit())) +
           "\">\n<RoutePlan>";
    // Pedestrian transport takes precedence over the route type: a pedestrian request with
    // ROUTE_TYPE_FASTEST still writes Pedestrian. When neither applies, no RoutePreference element
    // is written.
    if (preferences.GetTransportMode() == TRANSPORT_MODE_PEDESTRIAN) {
        out += "<RoutePreference>Pedestrian</RoutePreference>";
    } else if (preferences.GetRouteType() == ROUTE_TYPE_FASTEST) {
        out += "<RoutePreference>Fastest</RoutePreference>";
    } else if (preferences.GetRouteType() == ROUTE_TYPE_SHORTEST) {
        out += "<RoutePreference>Shortest</RoutePreference>";
    }
    out += "\n<WayPointList>\n";
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        // The role depends on position. With three waypoints, index 0 is StartPoint, 1 is ViaPoint
        // and 2 is EndPoint. A single waypoint is only a StartPoint, and an empty vector leaves
        // WayPointList empty.
        const char* role = i == 0 ? "StartPoint" : i + 1 == waypoints.size() ? "EndPoint" : "ViaPoint";
        out += std::string("<") + role + "><Position><gml:Point><gml:pos>" +
               Position(waypoints[i].GetLatitude(), waypoints[i].GetLongitude()) +
               "</gml:pos></gml:Point></Position></" + role + ">\n";
    }
    out += "</WayPointList></RoutePlan>\n";
    // The geometry and bounding-box flags are written only inside an instructions request, so they
    // have no effect while instructions are off.
    if (preferences.IsInstructionsUsed()) {
        out += std::string("<RouteInstructionsRequest format=\"text/plain\" provideGeometry=\"") +
               (preferences.IsInstructionGeometryUsed() ? "true" : "false") + "\" provideBoundingBox=\"" +
               (preferences.IsInstructionBoundingBoxUsed() ? "true" : "false") + "\"/>\n";
    }
    if (preferences.IsGeometryUsed()) {
        out += "<RouteGeometryRequest/>\n";
    }
    out += "</DetermineRouteRequest>\n";
    return out + END;
}

std::string OpenLsWriter::PortrayalRequest(const SylmornAccount& account, const ProviderProperties& properties,
                                           unsigned long requestId, double minLatitude, double minLongitude,
                                           double maxLatitude, double maxLongitude, int width, int height)
{
    std::string out = Begin(account, properties, requestId, "PortrayMapRequest");
    // content="Data" asks for the picture inline, which is the form ReadPortrayal accepts. The
    // minimum corner is written first. Order and range are not checked here.
    out += "<PortrayMapRequest>\n<Output width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" format=\"image/png\" content=\"Data\">\n<BBoxContext srsName=\"EPSG:4326\"><gml:pos>" +
           Position(minLatitude, minLongitude) + "</gml:pos><gml:pos>" + Position(maxLatitude, maxLongitude) +
           "</gml:pos></BBoxContext>\n</Output>\n</PortrayMapRequest>\n";
    return out + END;
}

}}}  // namespace Osp::Locations::Services
