/*
 * Parses OpenLS XML answers with rapidxml into a Route or a tile's raw picture bytes, reporting
 * problems through an OpenLsFailure. Answer::Read does the shared part: a depth check, an in-place
 * parse of a private copy, the XLS root, a quoted error list and the single Response. Element and
 * attribute lookups ignore namespace prefixes; numbers, positions, distances and Base64 are read
 * strictly, and a malformed one fails the answer with E_INVALID_DATA, while an unreadable duration
 * counts as zero. Allocation failure becomes E_OUT_OF_MEMORY.
 */
#include "locations/OpenLsReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <openssl/evp.h>
#include <rapidxml/rapidxml.hpp>

#include "vuna/base/StringUtil.h"
#include "xmlguard/XMLNestingDepth.h"

namespace Osp { namespace Locations { namespace Services {

namespace {

using Node = rapidxml::xml_node<char>;

// The element's name without its namespace prefix.
bool NameIs(const Node* node, const char* local)
{
    if (node == nullptr || node->type() != rapidxml::node_element) {
        return false;
    }
    const char* name = node->name();
    const std::size_t size = node->name_size();
    // Only the first colon counts, so "gml:pos" matches "pos" and an unprefixed name is compared
    // whole; text, comments and other non-element nodes never match.
    const char* colon = static_cast<const char*>(std::memchr(name, ':', size));
    const char* start = colon != nullptr ? colon + 1 : name;
    const std::size_t length = size - static_cast<std::size_t>(start - name);
    return length == std::strlen(local) && std::memcmp(start, local, length) == 0;
}

const Node* Child(const Node* parent, const char* local)
{
    // A null parent gives null, so lookups can be chained, as in Child(Child(root, "A"), "B").
    if (parent == nullptr) {
        return nullptr;
    }
    for (const Node* child = parent->first_node(); child != nullptr; child = child->next_sibling()) {
        if (NameIs(child, local)) {
            return child;
        }
    }
    return nullptr;
}

const Node* Next(const Node* node, const char* local)
{
    for (const Node* sibling = node->next_sibling(); sibling != nullptr; sibling = sibling->next_sibling()) {
        if (NameIs(sibling, local)) {
            return sibling;
        }
    }
    return nullptr;
}

std::string Attribute(const Node* node, const char* local)
{
    if (node == nullptr) {
        return std::string();
    }
    for (const rapidxml::xml_attribute<char>* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
        const char* name = a->name();
        const char* colon = static_cast<const char*>(std::memchr(name, ':', a->name_size()));
        const char* start = colon != nullptr ? colon + 1 : name;
        // Attribute prefixes are dropped the same way; a missing node or attribute gives an empty
        // string, indistinguishable from an empty value.
        if (std::string(start, a->name_size() - static_cast<std::size_t>(start - name)) == local) {
            return std::string(a->value(), a->value_size());
        }
    }
    return std::string();
}

// The element's text, CDATA sections included.
std::string Text(const Node* node)
{
    std::string text;
    if (node == nullptr) {
        return text;
    }
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        // Comments, child elements and other node kinds are skipped, and the pieces are joined
        // without separators.
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
            text.append(child->value(), child->value_size());
        }
    }
    return text;
}

bool ReadNumber(const char*& at, const char* end, double& value)
{
    // from_chars neither skips leading whitespace nor accepts a leading '+', so blanks are stepped
    // over here first.
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) {
        ++at;
    }
    const std::from_chars_result read = std::from_chars(at, end, value);
    // from_chars also reads "inf" and "nan"; the finiteness check refuses them.
    if (read.ec != std::errc() || !std::isfinite(value)) {
        return false;
    }
    at = read.ptr;
    return true;
}

bool ReadNumber(const std::string& text, double& value)
{
    const char* at = text.data();
    const char* end = at + text.size();
    if (!ReadNumber(at, end, value)) {
        return false;
    }
    // The whole string must be one number with optional blanks around it: " 12.5 " reads, while
    // "12.5m" and an empty string do not.
    while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
        ++at;
    }
    return at == end;
}

// A gml:pos: "latitude longitude".
bool ReadPosition(const Node* pos, Coordinates& coordinates)
{
    const std::string text = Text(pos);
    const char* at = text.data();
    const char* end = at + text.size();
    double latitude = 0.0;
    double longitude = 0.0;
    // Example: "52.1 4.3" gives latitude 52.1 and longitude 4.3; a third number or any other
    // trailing text fails below.
    if (!ReadNumber(at, end, latitude) || !ReadNumber(at, end, longitude)) {
        return false;
    }
    for (; at < end; ++at) {
        if (*at != ' ' && *at != '\n' && *at != '\r' && *at != '\t') {
            return false;
        }
    }
    // Coordinates::Set decides whether the pair is acceptable; the altitude is always 0.
    return !IsFailed(coordinates.Set(latitude, longitude, 0.0f));
}

// Two gml:pos, opposite corners.
bool ReadBox(const Node* box, RectangleGeographicArea& area)
{
    const Node* first = Child(box, "pos");
    // Only the first two pos children are read; any more are ignored.
    const Node* second = first != nullptr ? Next(first, "pos") : nullptr;
    Coordinates corner1;
    Coordinates corner2;
    return second != nullptr && ReadPosition(first, corner1) && ReadPosition(second, corner2) &&
           !IsFailed(area.Set(corner1, corner2));
}

// The gml:pos of a gml:LineString under parent; false if one is unreadable.
template <typename Add>
bool ReadLine(const Node* parent, Add add)
{
    const Node* line = Child(parent, "LineString");
    if (line == nullptr) {
        return false;
    }
    // A LineString with no pos succeeds with nothing added; reading stops at the first unreadable
    // or refused point, after the earlier points were already added.
    for (const Node* pos = Child(line, "pos"); pos != nullptr; pos = Next(pos, "pos")) {
        Coordinates point;
        if (!ReadPosition(pos, point) || IsFailed(add(point))) {
            return false;
        }
    }
    return true;
}

// An xsd:duration of hours, minutes and seconds ("PT1H2M3S"); -1 if it is not one.
long ReadDuration(const std::string& text)
{
    // Only the time part is understood, so a duration with days, such as "P1DT2H", or a text
    // shorter than "PT" is refused.
    if (text.compare(0, 2, "PT") != 0) {
        return -1;
    }
    double seconds = 0.0;
    const char* at = text.data() + 2;
    const char* end = text.data() + text.size();
    while (at < end) {
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(at, end, value);
        // A number without a unit letter after it, or a negative one, makes the whole duration
        // unreadable.
        if (read.ec != std::errc() || read.ptr == end || value < 0.0) {
            return -1;
        }
        const char unit = *read.ptr;
        // Example: "PT1H2M3S" adds 3600, 120 and 3 for 3723 seconds; an unknown unit letter adds
        // -1e18, forcing the total negative so the result is -1.
        seconds += value * (unit == 'H' ? 3600.0 : unit == 'M' ? 60.0 : unit == 'S' ? 1.0 : -1e18);
        at = read.ptr + 1;
    }
    // The 1e9 cap keeps lround's answer within even a 32-bit long; "PT" alone gives 0, and 2.5
    // seconds rounds to 3.
    return seconds >= 0.0 && seconds < 1e9 ? std::lround(seconds) : -1;
}

struct Unit {
    const char* name;   // as OpenLS writes it
    const char* label;  // as the route reports it
    double metres;
};

const Unit UNITS[] = {
    {"M", "m", 1.0}, {"KM", "km", 1000.0}, {"MI", "mi", 1609.344}, {"YD", "yd", 0.9144}, {"FT", "ft", 0.3048},
};

const Unit* FindUnit(const std::string& name)
{
    for (const Unit& unit : UNITS) {
        if (name == unit.name) {
            return &unit;
        }
    }
    return nullptr;
}

// A distance element's value in the given unit: exactly as written when it
// is in that unit already; unreadable when it is too large for the unit.
bool ReadDistance(const Node* distance, const Unit& unit, double& value)
{
    const Unit* own = FindUnit(Attribute(distance, "uom"));
    // A missing or unknown uom, an unreadable value or a negative one fails.
    if (own == nullptr || !ReadNumber(Attribute(distance, "value"), value) || value < 0.0) {
        return false;
    }
    // Example: 2 KM into M is 2 × 1000 / 1 = 2000; in its own unit the factor is exactly 1, so the
    // value is unchanged; a huge value that overflows to infinity fails.
    value *= own->metres / unit.metres;
    return std::isfinite(value);
}

// Always returns false so that callers can write return Unreadable(...).
bool Unreadable(OpenLsFailure& failure, const char* why)
{
    failure.r = E_INVALID_DATA;
    failure.code = "Unreadable";
    failure.message = why;
    return false;
}

class Answer {
public:
    // The answer's one Response, once the text is parsed and holds no error list.
    const Node* Read(const std::string& answer, OpenLsFailure& failure)
    {
        // The nesting depth is checked before parsing, so deeply nested input is refused without
        // being parsed.
        if (xmlguard::NestingDepth(answer) > xmlguard::MAX_NESTING_DEPTH) {
            Unreadable(failure, "The answer is not XML the provider reads.");
            return nullptr;
        }
        m_text.assign(answer.begin(), answer.end());
        // rapidxml parses in place and needs a terminating zero, so it works on this private copy;
        // nodes point into m_text and stay valid only while this Answer lives.
        m_text.push_back('\0');
        try {
            m_document.parse<0>(m_text.data());
        } catch (const rapidxml::parse_error&) {
            Unreadable(failure, "The answer is not XML the provider reads.");
            return nullptr;
        }
        const Node* root = m_document.first_node();
        if (!NameIs(root, "XLS")) {
            Unreadable(failure, "The answer is not an OpenLS answer.");
            return nullptr;
        }
        // Only the first Error is quoted; a missing step in the chain yields null rather than a
        // failure.
        const Node* error = Child(Child(Child(root, "ResponseHeader"), "ErrorList"), "Error");
        if (error != nullptr) {
            failure.r = E_FAILURE;
            failure.code = Attribute(error, "errorCode");
            failure.message = Attribute(error, "message");
            if (failure.message.empty()) {
                failure.message = "The host refused the request.";
            }
            return nullptr;
        }
        const Node* response = Child(root, "Response");
        if (response == nullptr) {
            // Returns null with failure set here too, so every null result from Read comes with a
            // failed result.
            Unreadable(failure, "The answer holds no response.");
        }
        return response;
    }

private:
    std::vector<char> m_text;
    rapidxml::xml_document<> m_document;
};

bool DecodeBase64(const std::string& text, std::string& bytes)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            compact += c;
        }
    }
    // Whitespace is stripped first; an empty text, a length not a multiple of 4, or more than 64
    // MiB of characters is refused.
    if (compact.empty() || compact.size() % 4 != 0 || compact.size() > 64 * 1024 * 1024) {
        return false;
    }
    // Four characters give three bytes, the most the block decoder can write.
    bytes.resize(compact.size() / 4 * 3);
    const int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(compact.data()), static_cast<int>(compact.size()));
    // The decoder returns a negative count when the text is not valid Base64.
    if (size < 0) {
        return false;
    }
    // The block decoder counts the padding as bytes.
    std::size_t padding = 0;
    // Example: 8 characters ending in "==" decode to a count of 6, less 2 padding, so 4 bytes are
    // kept.
    for (std::size_t i = compact.size(); i > 0 && compact[i - 1] == '=' && padding < 2; --i) {
        ++padding;
    }
    bytes.resize(static_cast<std::size_t>(size) - padding);
    return true;
}

bool FillRoute(const Node* routeAnswer, Route& route, OpenLsFailure& failure)
{
    const Node* summary = Child(routeAnswer, "RouteSummary");
    const Node* total = Child(summary, "TotalDistance");
    // The route's unit is the one TotalDistance is written in, and segment lengths below are
    // converted into it.
    const Unit* unit = FindUnit(Attribute(total, "uom"));
    double length = 0.0;
    if (unit == nullptr || !ReadDistance(total, *unit, length)) {
        return Unreadable(failure, "The route has no readable total distance.");
    }
    route.SetLengthUnit(Osp::Base::String(unit->label));
    route.SetLength(length);
    const long duration = ReadDuration(Text(Child(summary, "TotalTime")));
    // An unreadable duration (-1) and zero both store 0.
    route.SetDuration(duration > 0 ? duration : 0);
    // A bounding box is optional, but one that is present must be readable.
    if (const Node* box = Child(summary, "BoundingBox")) {
        RectangleGeographicArea area;
        if (!ReadBox(box, area)) {
            return Unreadable(failure, "The route's bounding box is unreadable.");
        }
        route.SetGeographicArea(area);
    }

    if (const Node* geometry = Child(routeAnswer, "RouteGeometry")) {
        if (!ReadLine(geometry, [&route](const Coordinates& point) { return route.AddGeometryPoint(point); })) {
            return Unreadable(failure, "The route's line is unreadable.");
        }
    }

    if (const Node* instructions = Child(routeAnswer, "RouteInstructionsList")) {
        for (const Node* item = Child(instructions, "RouteInstruction"); item != nullptr;
             item = Next(item, "RouteInstruction")) {
            // Owned here until AddSegment, so an early return frees it.
            std::unique_ptr<RouteSegment> segment(new RouteSegment());
            double segmentLength = 0.0;
            // Each maneuver's distance is converted into the route's unit, e.g. 500 M under a KM
            // total becomes 0.5; a missing distance fails the whole route.
            if (!ReadDistance(Child(item, "distance"), *unit, segmentLength)) {
                return Unreadable(failure, "A maneuver has no readable length.");
            }
            segment->SetLength(segmentLength);
            // The maneuver's duration is an attribute, unlike the route's TotalTime element.
            const long seconds = ReadDuration(Attribute(item, "duration"));
            segment->SetDuration(seconds > 0 ? seconds : 0);
            if (const Node* instruction = Child(item, "Instruction")) {
                Osp::Base::String text;
                if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(Text(instruction), text))) {
                    return Unreadable(failure, "A maneuver's instruction is not UTF-8.");
                }
                segment->SetInstructionItem(Osp::Base::String("text/plain"), text);
            }
            if (const Node* line = Child(item, "RouteInstructionGeometry")) {
                RouteSegment& target = *segment;
                if (!ReadLine(line, [&target](const Coordinates& point) { return target.AddGeometryPoint(point); })) {
                    return Unreadable(failure, "A maneuver's line is unreadable.");
                }
            }
            if (const Node* box = Child(item, "BoundingBox")) {
                RectangleGeographicArea area;
                if (!ReadBox(box, area)) {
                    return Unreadable(failure, "A maneuver's bounding box is unreadable.");
                }
                segment->SetBoundingBox(area);
            }
            // A refused segment ends the read with E_OUT_OF_MEMORY.
            if (IsFailed(route.AddSegment(segment.release()))) {
                failure.r = E_OUT_OF_MEMORY;
                return false;
            }
        }
    }

    // The route runs from its line's first point to its last.
    const Osp::Base::Collection::IList* line = route.GetGeometry();
    // Only RouteGeometry points are in this list, so without one the starting and destination
    // points are not set.
    if (line->GetCount() > 0) {
        route.SetStartingPoint(*static_cast<const Coordinates*>(line->GetAt(0)));
        route.SetDestinationPoint(*static_cast<const Coordinates*>(line->GetAt(line->GetCount() - 1)));
    }
    return true;
}

}  // namespace

std::unique_ptr<Route> OpenLsReader::ReadRoute(const std::string& text, OpenLsFailure& failure)
{
    try {
        Answer answer;
        // Read returns null on any failure and Child(null) gives null, so one check covers both.
        const Node* routeAnswer = Child(answer.Read(text, failure), "DetermineRouteResponse");
        if (routeAnswer == nullptr) {
            // Read sets a failed result whenever it returns null, so a success here means the
            // Response lacks DetermineRouteResponse.
            if (!IsFailed(failure.r)) {
                Unreadable(failure, "The answer holds no route.");
            }
            return nullptr;
        }
        std::unique_ptr<Route> route(new Route());
        if (!FillRoute(routeAnswer, *route, failure)) {
            return nullptr;
        }
        return route;
    } catch (const std::bad_alloc&) {
        failure.r = E_OUT_OF_MEMORY;
        failure.code = "OutOfMemory";
        failure.message = "The route does not fit in memory.";
        return nullptr;
    }
}

bool OpenLsReader::ReadPortrayal(const std::string& text, std::string& png, OpenLsFailure& failure)
{
    try {
        Answer answer;
        // The picture is expected Base64-encoded in Response, PortrayMapResponse, Map, Content,
        // Data; a failure Read already set is kept below.
        const Node* map = Child(Child(answer.Read(text, failure), "PortrayMapResponse"), "Map");
        if (map == nullptr) {
            return IsFailed(failure.r) ? false : Unreadable(failure, "The answer holds no map.");
        }
        const Node* data = Child(Child(map, "Content"), "Data");
        if (data == nullptr || !DecodeBase64(Text(data), png)) {
            return Unreadable(failure, "The map's picture is not inline Base64 data.");
        }
        return true;
    } catch (const std::bad_alloc&) {
        failure.r = E_OUT_OF_MEMORY;
        failure.code = "OutOfMemory";
        failure.message = "The map picture does not fit in memory.";
        return false;
    }
}

}}}  // namespace Osp::Locations::Services
