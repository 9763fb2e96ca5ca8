/*
 * Reads OpenLS XML requests with rapidxml, checks the client's credentials against the store, and
 * turns each request into either a finished answer or a deferred route-planning call. Prepare runs
 * the checks in order: nesting depth, parse, XLS root, credentials, requestID, then dispatch to
 * ReadRoute or Portrayal. Any Refusal thrown while reading becomes an OpenLS error list with the
 * Refusal's HTTP status. Answers are built as strings from fixed XML pieces. Positions are read as
 * "latitude longitude" text and written back in degrees with seven decimals.
 */
#include "OpenLsService.h"

#include "AnswerWriter.h"
#include "Base64.h"
#include "MapPainter.h"
#include "Mercator.h"
#include "RoutePlanner.h"
#include "Utf8Text.h"
#include "xmlguard/XMLNestingDepth.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace adserver {
namespace {

using Node = rapidxml::xml_node<char>;

// Every answer this service builds, errors included, carries this content type.
const char* const XML_TYPE = "text/xml; charset=utf-8";
const char* const HEAD = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<xls:XLS xmlns:xls=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" "
                         "version=\"1.1\">";
constexpr std::size_t MAX_WAYPOINTS = 16;
// The route's legs together: planning time grows with the ground a route covers.
constexpr double MAX_ROUTE_SPAN = RoutePlanner::MAX_SPAN;
constexpr std::size_t MAX_REQUEST_ID = 256;

// A request that cannot be served, with the OpenLS error code that says why.
struct Refusal {
    // The HTTP status of the answer, which is 200 for a route that cannot be found.
    unsigned status;
    const char* code;
    std::string message;
};

// Compares only the local part after the first colon, so any namespace prefix, or none, matches. A
// null node or a non-element is never a match.
bool NameIs(const Node* node, const char* local)
{
    if (node == nullptr || node->type() != rapidxml::node_element) {
        return false;
    }
    const char* colon = static_cast<const char*>(std::memchr(node->name(), ':', node->name_size()));
    const char* start = colon != nullptr ? colon + 1 : node->name();
    const std::size_t length = node->name_size() - static_cast<std::size_t>(start - node->name());
    return length == std::strlen(local) && std::memcmp(start, local, length) == 0;
}

// Returns the first element child with that local name. A null parent gives null, so lookups can
// be chained, as in the waypoint position path.
const Node* Child(const Node* parent, const char* local)
{
    for (const Node* child = parent != nullptr ? parent->first_node() : nullptr; child != nullptr;
         child = child->next_sibling()) {
        if (NameIs(child, local)) {
            return child;
        }
    }
    return nullptr;
}

// Looks the attribute up by its exact name, prefix included. An absent attribute and an empty one
// both give an empty string.
std::string Attribute(const Node* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node != nullptr ? node->first_attribute(name) : nullptr;
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// Joins only the node's direct text and CDATA children, so text inside nested elements is left
// out. A null node gives an empty string.
std::string Text(const Node* node)
{
    std::string text;
    for (const Node* child = node != nullptr ? node->first_node() : nullptr; child != nullptr;
         child = child->next_sibling()) {
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
            text.append(child->value(), child->value_size());
        }
    }
    return text;
}

// "latitude longitude" in degrees.
std::optional<MercatorPoint> ReadPosition(const Node* pos)
{
    const std::string text = Text(pos);
    // std::from_chars skips no whitespace, so blanks before each number and after the last one are
    // skipped by hand. For example, " 52.5\t13.4 " reads as latitude 52.5 and longitude 13.4.
    const char* at = text.data();
    const char* end = at + text.size();
    double values[2] = {0.0, 0.0};
    for (double& value : values) {
        while (at < end && std::strchr(" \t\r\n", *at) != nullptr) {
            ++at;
        }
        const std::from_chars_result read = std::from_chars(at, end, value);
        // Malformed numbers are refused, and so are inf and nan, which from_chars would otherwise
        // accept.
        if (read.ec != std::errc() || !std::isfinite(value)) {
            return std::nullopt;
        }
        at = read.ptr;
    }
    while (at < end && std::strchr(" \t\r\n", *at) != nullptr) {
        ++at;
    }
    // Trailing text, a third number, a latitude beyond ±90 or a longitude beyond ±180 are refused.
    // Latitudes within ±90 that lie past MAX_LATITUDE are clamped by FromDegrees instead.
    if (at != end || std::fabs(values[0]) > 90.0 || std::fabs(values[1]) > 180.0) {
        return std::nullopt;
    }
    return Mercator::FromDegrees(values[0], values[1]);
}

// Writes latitude first, matching the order ReadPosition accepts.
std::string Position(const MercatorPoint& point)
{
    double latitude = 0.0;
    double longitude = 0.0;
    Mercator::ToDegrees(point, latitude, longitude);
    char text[64];
    std::snprintf(text, sizeof text, "%.7f %.7f", latitude, longitude);
    return text;
}

std::string Duration(double seconds)
{
    // Rounds to whole seconds before splitting. For example, 3725.4 rounds to 3725 and gives
    // PT1H2M5S, and hours are not folded into days.
    const long whole = std::lround(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "PT%ldH%ldM%ldS", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

struct Unit {
    const char* name;
    double metres;
    int decimals;
};

// Each unit gives its metres per unit and the decimals printed before trailing zeros are trimmed.
const Unit UNITS[] = {{"M", 1.0, 0}, {"KM", 1000.0, 3}, {"MI", 1609.344, 3}, {"YD", 0.9144, 0}, {"FT", 0.3048, 0}};

std::optional<Unit> FindUnit(const std::string& name)
{
    for (const Unit& unit : UNITS) {
        if (name == unit.name) {
            return unit;
        }
    }
    return std::nullopt;
}

std::string Distance(double metres, const Unit& unit)
{
    char value[48];
    std::snprintf(value, sizeof value, "%.*f", unit.decimals, metres / unit.metres);
    std::string text = value;
    // Only text that has a decimal point is trimmed. For example, 1500 m in KM prints "1.500" and
    // becomes "1.5", while 2000 m becomes "2." and then "2". Zero-decimal units such as M are left
    // untouched, so "120" keeps its zero.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return "value=\"" + text + "\" uom=\"" + unit.name + "\"";
}

std::string Box(const std::vector<MercatorPoint>& line)
{
    // Around throws on an empty line. The south-west corner is written first and the north-east
    // corner second.
    const MercatorBox box = MercatorBox::Around(line);
    return "<xls:BoundingBox srsName=\"EPSG:4326\"><gml:pos>" + Position(MercatorPoint{box.west, box.south}) +
           "</gml:pos><gml:pos>" + Position(MercatorPoint{box.east, box.north}) + "</gml:pos></xls:BoundingBox>";
}

std::string Line(const std::vector<MercatorPoint>& points)
{
    std::string out = "<gml:LineString srsName=\"EPSG:4326\">";
    for (const MercatorPoint& p : points) {
        out += "<gml:pos>" + Position(p) + "</gml:pos>";
    }
    return out + "</gml:LineString>";
}

std::string Response(const std::string& requestId, const std::string& inner)
{
    // The requestID is escaped because it sits inside an attribute value.
    return std::string(HEAD) + "<xls:ResponseHeader/><xls:Response requestID=\"" + AnswerWriter::Escape(requestId) +
           "\" version=\"1.1\" numberOfResponses=\"1\">" + inner + "</xls:Response></xls:XLS>\n";
}

HttpAnswer ErrorAnswer(const Refusal& refusal)
{
    return HttpAnswer{refusal.status, XML_TYPE,
                      std::string(HEAD) +
                          "<xls:ResponseHeader><xls:ErrorList highestSeverity=\"Error\"><xls:Error "
                          "errorCode=\"" +
                          refusal.code + "\" severity=\"Error\" message=\"" + AnswerWriter::Escape(refusal.message) +
                          "\"/></xls:ErrorList></xls:ResponseHeader></xls:XLS>\n"};
}

// What a route request asks, read on the connection's thread; planning it may take long.
struct RouteQuestion {
    std::string requestId;
    // Defaults used when the request names no distanceUnit and no RoutePreference.
    Unit unit = UNITS[0];
    RouteGoal goal = RouteGoal::Shortest;
    std::vector<MercatorPoint> waypoints;
    bool geometry = false;
    bool instructions = false;
    bool instructionLines = false;
    bool instructionBoxes = false;
};

RouteQuestion ReadRoute(const std::string& requestId, const Node* question)
{
    RouteQuestion route;
    route.requestId = requestId;
    const std::string unitName = Attribute(question, "distanceUnit");
    // A missing or empty distanceUnit means metres. Names are matched case-sensitively, so "km" is
    // refused.
    const std::optional<Unit> unit = FindUnit(unitName.empty() ? "M" : unitName);
    if (!unit) {
        throw Refusal{400, "ValueNotRecognized", "distanceUnit must be M, KM, MI, YD or FT."};
    }
    route.unit = *unit;
    const Node* plan = Child(question, "RoutePlan");
    const std::string preference = Text(Child(plan, "RoutePreference"));
    if (preference == "Fastest") {
        route.goal = RouteGoal::Fastest;
    } else if (preference == "Pedestrian") {
        route.goal = RouteGoal::Walk;
    } else if (!preference.empty() && preference != "Shortest") {
        throw Refusal{400, "ValueNotRecognized", "RoutePreference must be Fastest, Shortest or Pedestrian."};
    }
    const Node* list = Child(plan, "WayPointList");
    // Waypoints keep document order, and elements other than StartPoint, ViaPoint and EndPoint are
    // skipped. Nothing checks that the start comes first or that the end comes last.
    for (const Node* point = list != nullptr ? list->first_node() : nullptr; point != nullptr;
         point = point->next_sibling()) {
        if (!NameIs(point, "StartPoint") && !NameIs(point, "ViaPoint") && !NameIs(point, "EndPoint")) {
            continue;
        }
        const std::optional<MercatorPoint> at = ReadPosition(Child(Child(Child(point, "Position"), "Point"), "pos"));
        if (!at) {
            throw Refusal{400, "ValueNotRecognized", "A waypoint's position is not latitude and longitude."};
        }
        route.waypoints.push_back(*at);
        // Reading stops at the seventeenth waypoint so that a long list is not parsed in full. The
        // size check below then refuses it.
        if (route.waypoints.size() > MAX_WAYPOINTS) {
            break;
        }
    }
    if (route.waypoints.size() < 2 || route.waypoints.size() > MAX_WAYPOINTS) {
        throw Refusal{400, "ValueNotRecognized", "A route needs from 2 to 16 waypoints."};
    }
    double span = 0.0;
    // The span sums straight Mercator-metre distances between consecutive waypoints, not ground
    // distances. Away from the equator these exceed ground metres by 1 / cos(latitude).
    for (std::size_t i = 1; i < route.waypoints.size(); ++i) {
        span += std::hypot(route.waypoints[i].x - route.waypoints[i - 1].x,
                           route.waypoints[i].y - route.waypoints[i - 1].y);
    }
    // Written as a negated comparison, so a NaN span would also be refused.
    if (!(span <= MAX_ROUTE_SPAN)) {
        throw Refusal{400, "ValueNotRecognized", "The legs of a route may cover at most 3,000 km together."};
    }
    route.geometry = Child(question, "RouteGeometryRequest") != nullptr;
    if (const Node* instructions = Child(question, "RouteInstructionsRequest")) {
        route.instructions = true;
        // Only the exact text "true" switches these on, so "1" or "TRUE" leave them off.
        route.instructionLines = Attribute(instructions, "provideGeometry") == "true";
        route.instructionBoxes = Attribute(instructions, "provideBoundingBox") == "true";
    }
    return route;
}

// Runs from the slow callable, possibly on another thread, and reads only the copied question. The
// Refusal thrown here is caught by that callable.
HttpAnswer PlanRoute(const RouteQuestion& question)
{
    const std::optional<PlannedRoute> route = RoutePlanner::Plan(question.waypoints, question.goal);
    if (!route) {
        throw Refusal{200, "Inconsistent", "No route connects the waypoints."};
    }
    const Unit& unit = question.unit;
    // The summary always holds the total time, the total distance in the asked unit and the box of
    // the whole route line.
    std::string out = "<xls:DetermineRouteResponse><xls:RouteSummary><xls:TotalTime>" + Duration(route->seconds) +
                      "</xls:TotalTime><xls:TotalDistance " + Distance(route->metres, unit) + "/>" + Box(route->line) +
                      "</xls:RouteSummary>";
    if (question.geometry) {
        out += "<xls:RouteGeometry>" + Line(route->line) + "</xls:RouteGeometry>";
    }
    if (question.instructions) {
        out += "<xls:RouteInstructionsList xls:lang=\"en\" format=\"text/plain\">";
        for (const Maneuver& maneuver : route->maneuvers) {
            out += "<xls:RouteInstruction duration=\"" + Duration(maneuver.seconds) + "\"><xls:Instruction>" +
                   AnswerWriter::Escape(maneuver.instruction) + "</xls:Instruction><xls:distance " +
                   Distance(maneuver.metres, unit) + "/>";
            // A maneuver's line is written only when it has at least two points. Its box needs at
            // least one point, because Around throws on an empty line.
            if (question.instructionLines && maneuver.line.size() >= 2) {
                out += "<xls:RouteInstructionGeometry>" + Line(maneuver.line) + "</xls:RouteInstructionGeometry>";
            }
            if (question.instructionBoxes && !maneuver.line.empty()) {
                out += Box(maneuver.line);
            }
            out += "</xls:RouteInstruction>";
        }
        out += "</xls:RouteInstructionsList>";
    }
    out += "</xls:DetermineRouteResponse>";
    return HttpAnswer{200, XML_TYPE, Response(question.requestId, out)};
}

int ReadSide(const Node* output, const char* name)
{
    int value = 0;
    const std::string text = Attribute(output, name);
    // The whole attribute must be decimal digits, so a leading '+', blanks or a fraction are
    // refused. A missing Output element or attribute gives empty text, which is also refused.
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size() || value < 1 ||
        value > MapPainter::MAX_SIDE) {
        throw Refusal{400, "ValueNotRecognized", "Output width and height must be 1 to 1024 pixels."};
    }
    return value;
}

HttpAnswer Portrayal(const std::string& requestId, const Node* question)
{
    const Node* output = Child(question, "Output");
    const int width = ReadSide(output, "width");
    const int height = ReadSide(output, "height");
    const std::string format = Attribute(output, "format");
    if (!format.empty() && format != "image/png") {
        throw Refusal{400, "NotSupported", "Maps come as image/png only."};
    }
    const Node* context = Child(output, "BBoxContext");
    const Node* first = Child(context, "pos");
    // The second position is whatever node follows the first pos, read with ReadPosition.
    const Node* second = first != nullptr ? first->next_sibling() : nullptr;
    const std::optional<MercatorPoint> a = ReadPosition(first);
    const std::optional<MercatorPoint> b = second != nullptr ? ReadPosition(second) : std::nullopt;
    if (!a || !b) {
        throw Refusal{400, "ValueNotRecognized", "BBoxContext needs two positions, latitude and longitude."};
    }
    // The two corners may come in any order, since min and max sort them into west, south, east
    // and north.
    const MercatorBox area{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
    // Also refuses NaN coordinates, because every comparison with NaN is false.
    if (!(area.east > area.west) || !(area.north > area.south)) {
        throw Refusal{400, "ValueNotRecognized", "The map area is empty."};
    }
    // A map keeps the shape of the ground: pixels as wide as they are tall, give or take.
    const double aspect = (area.east - area.west) / width / ((area.north - area.south) / height);
    if (aspect > 1.5 || aspect < 1 / 1.5) {
        throw Refusal{400, "Inconsistent", "The picture's shape does not match the area's."};
    }
    // Painting runs on the caller's thread. Its std::invalid_argument and std::runtime_error are
    // not Refusals, so they leave Prepare uncaught.
    const std::string png = MapPainter::Paint(area, width, height);
    const std::string out =
        "<xls:PortrayMapResponse><xls:Map><xls:Content format=\"image/png\" width=\"" + std::to_string(width) +
        "\" height=\"" + std::to_string(height) + "\"><xls:Data>" + Base64::Encode(png) + "</xls:Data></xls:Content>" +
        "<xls:BBoxContext srsName=\"EPSG:4326\"><gml:pos>" + Position(MercatorPoint{area.west, area.south}) +
        "</gml:pos><gml:pos>" + Position(MercatorPoint{area.east, area.north}) +
        "</gml:pos></xls:BBoxContext></xls:Map></xls:PortrayMapResponse>";
    return HttpAnswer{200, XML_TYPE, Response(requestId, out)};
}

}  // namespace

HttpAnswer OpenLsService::Handle(const std::string& body)
{
    // When no answer is ready, the slow part runs here on the calling thread.
    Prepared prepared = Prepare(body);
    return prepared.answer ? *prepared.answer : prepared.slow();
}

HttpAnswer OpenLsService::Busy()
{
    return ErrorAnswer(Refusal{503, "Unknown", "The service is planning other routes; ask again in a moment."});
}

OpenLsService::Prepared OpenLsService::Prepare(const std::string& body)
{
    try {
        // The parser recurses once per open element: the depth is measured first.
        if (xmlguard::NestingDepth(body) > xmlguard::MAX_NESTING_DEPTH) {
            throw Refusal{400, "OtherXML", "The request is not XML the service reads."};
        }
        // rapidxml parses in place and needs a mutable, null-terminated buffer. Node names and
        // values point into text, so nothing read from the document may outlive this buffer.
        std::vector<char> text(body.begin(), body.end());
        text.push_back('\0');
        rapidxml::xml_document<> document;
        try {
            // Default flags translate entity and character references, which is why the requestID
            // is checked after parsing.
            document.parse<0>(text.data());
        } catch (const rapidxml::parse_error&) {
            throw Refusal{400, "OtherXML", "The request is not XML the service reads."};
        }
        const Node* root = document.first_node();
        if (!NameIs(root, "XLS")) {
            throw Refusal{400, "OtherXML", "The request is not an OpenLS request."};
        }
        const Node* header = Child(root, "RequestHeader");
        const rapidxml::xml_attribute<char>* name = header != nullptr ? header->first_attribute("clientName") : nullptr;
        const rapidxml::xml_attribute<char>* password =
            header != nullptr ? header->first_attribute("clientPassword") : nullptr;
        // Both attributes must be present. An empty value is still passed on to FindAccount.
        if (name == nullptr || password == nullptr ||
            !m_store.FindAccount(std::string(name->value(), name->value_size()),
                                 std::string(password->value(), password->value_size()))) {
            throw Refusal{403, "SecurityFailure", "Unknown client name or password."};
        }
        const Node* request = Child(root, "Request");
        // The answer echoes it in an attribute: character references may have put control
        // characters or halves of surrogate pairs in it, which no XML document may hold.
        const std::string requestId = Attribute(request, "requestID");
        if (requestId.size() > MAX_REQUEST_ID || !ToolsText::Utf8Text::IsPrintable(requestId)) {
            throw Refusal{400, "ValueNotRecognized",
                          "requestID must be printable text of at most 256 bytes."};
        }
        // When a request holds both kinds, the route request is taken.
        if (const Node* route = Child(request, "DetermineRouteRequest")) {
            RouteQuestion question = ReadRoute(requestId, route);
            Prepared prepared;
            // The capture owns a copied RouteQuestion made only of values, with no pointers into
            // the parse buffer. This lets the callable run after Prepare has returned.
            prepared.slow = [question = std::move(question)] {
                try {
                    return PlanRoute(question);
                } catch (const Refusal& refusal) {
                    return ErrorAnswer(refusal);
                } catch (const std::exception& e) {
                    // Failures other than Refusal are logged to stderr and answered with a
                    // plain-text 500.
                    std::fprintf(stderr, "adserver: route planning failed: %s\n", e.what());
                }
                return HttpAnswer{500, "text/plain; charset=utf-8", "internal server error\n"};
            };
            return prepared;
        }
        if (const Node* portrayal = Child(request, "PortrayMapRequest")) {
            // Portrayal is answered at once, so slow stays empty.
            return Prepared{Portrayal(requestId, portrayal), nullptr};
        }
        throw Refusal{400, "NotSupported", "Only DetermineRouteRequest and PortrayMapRequest are served."};
    } catch (const Refusal& refusal) {
        // Refusals from every check above, including those thrown in ReadRoute and Portrayal, end
        // here as an error answer.
        return Prepared{ErrorAnswer(refusal), nullptr};
    }
}

}  // namespace adserver
