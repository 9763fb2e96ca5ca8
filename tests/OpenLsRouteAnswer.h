/*
 * Builds the XML body of an OpenLS DetermineRoute answer for the scripted test server.
 * RouteAnswerContent describes the route, and its defaults form a three-point line with three
 * maneuvers. RouteAnswer writes that content in a fixed order: the summary with an optional
 * bounding box, then the line geometry, then one RouteInstruction per maneuver. Position formats
 * every coordinate the same way.
 */
#pragma once
// OpenLS route answers as a Sylmorn host sends them, for the service tests'
// scripted server: a route's bounding box, line and maneuvers.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace TavroTest {

struct RouteAnswerContent {
    // Latitude, longitude pairs.
    std::pair<double, double> boxCorner1{39.9520, -75.1660};
    std::pair<double, double> boxCorner2{39.9530, -75.1600};
    // Set to false to leave the BoundingBox element out of the summary entirely, for answers that
    // have no box.
    bool withBox = true;
    std::vector<std::pair<double, double>> line = {{39.9525, -75.1655}, {39.9530, -75.1655}, {39.9530, -75.1605}};
    // Instruction ("" for a maneuver without one) and length in metres.
    std::vector<std::pair<std::string, double>> maneuvers = {
        {"Head north on Broad Street", 55}, {"Turn right onto Market Street", 395}, {"Arrive at your destination", 0}};
};

inline std::string Position(const std::pair<double, double>& at)
{
    char text[64];
    // The latitude comes first, then the longitude, each with seven decimals, so 39.9520 is
    // written as "39.9520000".
    std::snprintf(text, sizeof(text), "<gml:pos>%.7f %.7f</gml:pos>", at.first, at.second);
    return text;
}

inline std::string RouteAnswer(const RouteAnswerContent& c)
{
    // The summary's total time PT3M20S and distance of 450 m are fixed; they do not follow the
    // line or the maneuvers in the content.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xls:XLS xmlns:xls=\"http://www.opengis.net/xls\" "
                      "xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\"><xls:ResponseHeader/>"
                      "<xls:Response requestID=\"1\" version=\"1.1\" numberOfResponses=\"1\">"
                      "<xls:DetermineRouteResponse><xls:RouteSummary><xls:TotalTime>PT3M20S</xls:TotalTime>"
                      "<xls:TotalDistance value=\"450\" uom=\"M\"/>";
    if (c.withBox) {
        out += "<xls:BoundingBox>" + Position(c.boxCorner1) + Position(c.boxCorner2) + "</xls:BoundingBox>";
    }
    out += "</xls:RouteSummary><xls:RouteGeometry><gml:LineString>";
    for (const auto& at : c.line) {
        out += Position(at);
    }
    out += "</gml:LineString></xls:RouteGeometry><xls:RouteInstructionsList format=\"text/plain\">";
    for (const auto& maneuver : c.maneuvers) {
        out += "<xls:RouteInstruction duration=\"PT30S\">";
        // An empty instruction drops only the Instruction element; the maneuver's distance element
        // is still written.
        if (!maneuver.first.empty()) {
            out += "<xls:Instruction>" + maneuver.first + "</xls:Instruction>";
        }
        // The int cast truncates the length to whole metres, so 55.9 is written as "55". Every
        // maneuver gets the same fixed duration PT30S.
        out += "<xls:distance value=\"" + std::to_string(static_cast<int>(maneuver.second)) + "\" uom=\"M\"/>";
        out += "</xls:RouteInstruction>";
    }
    out += "</xls:RouteInstructionsList></xls:DetermineRouteResponse></xls:Response></xls:XLS>";
    return out;
}

}  // namespace TavroTest
