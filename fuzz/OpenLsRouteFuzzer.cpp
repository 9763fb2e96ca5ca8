// An arbitrary answer to a route request, read as the route provider reads
// it. A refusal carries a documented result and a message. A route has
// finite, non-negative lengths in one known unit, a duration below the
// reader's bound, valid positions, and no more points or maneuvers than the
// answer has elements for them; written back as an answer, it must be read
// again exactly as it was. The input as the code and message of an error
// list must come back as the host's refusal with that code and message.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "locations/OpenLsReader.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/locations/services/Route.h"

namespace {

using Osp::Base::String;
using Osp::Base::Collection::IList;
using Osp::Locations::Coordinates;
using Osp::Locations::RectangleGeographicArea;
using Osp::Locations::Services::OpenLsFailure;
using Osp::Locations::Services::OpenLsReader;
using Osp::Locations::Services::Route;
using Osp::Locations::Services::RouteSegment;

// WriteRoute declares its instruction list as "text/plain", so an instruction written back is
// looked up again under this same key when the answer is reread.
const String INSTRUCTION_FORMAT(L"text/plain");
// What the reader says for an error without a message of its own.
const std::string HOST_REFUSED = "The host refused the request.";
// The reader refuses durations of a billion seconds or more.
const long MAX_DURATION = 1000000000L;

// Pairs the unit label a route reports with the name an answer gives in a uom attribute;
// CheckRoute accepts only labels in UNITS, and UnitName maps a label back to its name.
struct Unit {
    const char* label;  // as the route reports it
    const char* name;   // as an answer writes it
};
const Unit UNITS[] = {{"m", "M"}, {"km", "KM"}, {"mi", "MI"}, {"yd", "YD"}, {"ft", "FT"}};

// Encodes through StringUtil into a ByteBuffer and takes the std::string from its pointer up to
// the first zero byte, so the text ends at the first zero byte in that buffer.
std::string Utf8(const String& text)
{
    std::unique_ptr<Osp::Base::ByteBuffer> bytes(Osp::Base::Utility::StringUtil::StringToUtf8N(text));
    Require(bytes != nullptr, "a text read from an answer does not encode as UTF-8");
    return std::string(reinterpret_cast<const char*>(bytes->GetPointer()));
}

// After each hit the search restarts one character further on, so overlapping matches count: "aaa"
// holds "aa" twice. Every occurrence counts, including inside longer names such as
// "RouteInstructionsList" or the closing "</gml:pos>", so the count is an upper bound on the
// elements.
std::size_t Occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// Fails the run when the element at index is not a Coordinates, rather than returning a cast that
// would be dereferenced as null.
const Coordinates& PointAt(const IList& line, int index)
{
    const Coordinates* point = dynamic_cast<const Coordinates*>(line.GetAt(index));
    Require(point != nullptr, "a line holds something other than positions");
    return *point;
}

// Fails the run when the element at index is not a RouteSegment.
const RouteSegment& SegmentAt(const IList& segments, int index)
{
    const RouteSegment* segment = dynamic_cast<const RouteSegment*>(segments.GetAt(index));
    Require(segment != nullptr, "a route holds something other than maneuvers");
    return *segment;
}

// Compares latitude and longitude only, with exact equality; altitude is not compared.
bool SamePosition(const Coordinates& a, const Coordinates& b)
{
    return a.GetLatitude() == b.GetLatitude() && a.GetLongitude() == b.GetLongitude();
}

// --- Checks on a route -----------------------------------------------------

struct Budget {
    // Each count is decremented as the checks take a position or maneuver from it, so the route's
    // line, its area corners and every segment's line and box draw on one shared count.
    std::size_t positions;  // every position came from a pos element
    std::size_t maneuvers;  // every maneuver from a RouteInstruction element
    std::size_t textBytes;  // no text can be longer than the answer
};

// An area corner and a line point each use up one pos from the budget.
void CheckPosition(const Coordinates& point, Budget& budget)
{
    Require(budget.positions > 0, "more positions than the answer has pos elements");
    --budget.positions;
    Require(point.GetLatitude() >= -90.0 && point.GetLatitude() <= 90.0 && point.GetLongitude() >= -180.0 &&
                point.GetLongitude() <= 180.0,
            "a position outside the earth's range");
}

void CheckLine(const IList& line, Budget& budget)
{
    for (int i = 0; i < line.GetCount(); ++i) {
        CheckPosition(PointAt(line, i), budget);
    }
}

// Coordinates::Set is given the box's minimum and maximum corners so that its result rejects a
// corner outside the earth's range; each corner then takes one position from the budget, as
// WriteArea writes each as a gml:pos.
void CheckArea(const RectangleGeographicArea* area, Budget& budget)
{
    if (area == nullptr) {
        return;
    }
    Coordinates low;
    Coordinates high;
    Require(!IsFailed(low.Set(area->GetMinLatitude(), area->GetMinLongitude(), 0.0f)) &&
                !IsFailed(high.Set(area->GetMaxLatitude(), area->GetMaxLongitude(), 0.0f)),
            "an area's corner is outside the earth's range");
    CheckPosition(low, budget);
    CheckPosition(high, budget);
}

// std::isfinite turns away both NaN and infinities, which a plain >= 0.0 test would let through
// for +infinity.
void CheckLengthAndDuration(double length, long duration)
{
    Require(std::isfinite(length) && length >= 0.0, "a length that is negative or not finite");
    Require(duration >= 0 && duration < MAX_DURATION, "a duration outside 0 to a billion seconds");
}

void CheckRoute(const Route& route, const std::string& answer)
{
    // Each written position gives two matches of "pos", one in "<gml:pos>" and one in
    // "</gml:pos>": an answer holding just "<gml:pos>1 2</gml:pos>" starts with a budget of 2
    // positions.
    Budget budget{Occurrences(answer, "pos"), Occurrences(answer, "RouteInstruction"), answer.size()};
    bool knownUnit = false;
    for (const Unit& unit : UNITS) {
        // Builds a String from each label so the comparison is between platform strings; the loop
        // goes on to the end of UNITS, though it needs only one match.
        knownUnit = knownUnit || route.GetLengthUnit() == String(unit.label);
    }
    Require(knownUnit, "the route's length unit is not one of the known ones");
    CheckLengthAndDuration(route.GetLength(), route.GetDuration());
    CheckArea(route.GetGeographicArea(), budget);
    const IList& line = *route.GetGeometry();
    CheckLine(line, budget);
    // With an empty line there is no first or last point, so the start and destination are not
    // compared.
    if (line.GetCount() > 0) {
        Require(SamePosition(route.GetStartingPoint(), PointAt(line, 0)) &&
                    SamePosition(route.GetDestinationPoint(), PointAt(line, line.GetCount() - 1)),
                "the route does not run from its line's first point to its last");
    }
    const IList* segments = route.GetSegments();
    // GetSegments may return null; the loop condition tests it before each count.
    for (int i = 0; segments != nullptr && i < segments->GetCount(); ++i) {
        Require(budget.maneuvers > 0, "more maneuvers than the answer has RouteInstruction elements");
        --budget.maneuvers;
        const RouteSegment& segment = SegmentAt(*segments, i);
        CheckLengthAndDuration(segment.GetLength(), segment.GetDuration());
        if (const String* instruction = segment.GetInstructionItem(INSTRUCTION_FORMAT)) {
            // textBytes is never decremented, so each instruction is measured on its own against
            // the whole answer's size.
            Require(Utf8(*instruction).size() <= budget.textBytes, "an instruction is longer than the answer");
        }
        CheckLine(*segment.GetGeometry(), budget);
        CheckArea(segment.GetBoundingBox(), budget);
    }
}

// --- A route written back as an answer -------------------------------------

std::string Number(double value)
{
    char text[40];
    // Seventeen significant digits are enough to give every double back exactly when read again,
    // so a round trip through the text keeps each bit; the longest output, such as
    // "-1.2345678901234567e+308", fits well within 40 characters.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string UnitName(const String& label)
{
    for (const Unit& unit : UNITS) {
        if (label == String(unit.label)) {
            return unit.name;
        }
    }
    // Reached only for a label outside UNITS.
    return "?";
}

// Markup characters and control characters as references.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Every byte from 0x80 up passes unchanged, so UTF-8 sequences stay whole; a line feed
        // becomes "&#10;" and '<' becomes "&#60;".
        if (c == '&' || c == '<' || c == '>' || c == '"' || u < 0x20) {
            out += "&#" + std::to_string(u) + ";";
        } else {
            out += c;
        }
    }
    return out;
}

std::string WritePosition(const Coordinates& point)
{
    // Latitude comes first and longitude second, separated by a single space.
    return "<gml:pos>" + Number(point.GetLatitude()) + " " + Number(point.GetLongitude()) + "</gml:pos>";
}

std::string WriteLine(const IList& line)
{
    std::string out = "<gml:LineString>";
    for (int i = 0; i < line.GetCount(); ++i) {
        out += WritePosition(PointAt(line, i));
    }
    return out + "</gml:LineString>";
}

std::string WriteArea(const RectangleGeographicArea& area)
{
    Coordinates low;
    Coordinates high;
    // The results of Set are not used here; the corners are written as the area holds them, the
    // minimum before the maximum.
    low.Set(area.GetMinLatitude(), area.GetMinLongitude(), 0.0f);
    high.Set(area.GetMaxLatitude(), area.GetMaxLongitude(), 0.0f);
    return "<xls:BoundingBox>" + WritePosition(low) + WritePosition(high) + "</xls:BoundingBox>";
}

std::string WriteDistance(const char* element, double length, const std::string& unit)
{
    // For a length of 2.5 and unit "KM" this writes value="2.5" uom="KM".
    return std::string("<xls:") + element + " value=\"" + Number(length) + "\" uom=\"" + unit + "\"/>";
}

std::string WriteRoute(const Route& route)
{
    const std::string unit = UnitName(route.GetLengthUnit());
    // A route duration of 90 seconds is written as "PT90S"; the summary always holds the total
    // time and distance, and the optional elements follow only when the route has them.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xls:XLS xmlns:xls=\"http://www.opengis.net/xls\" "
                      "xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\"><xls:ResponseHeader/>"
                      "<xls:Response requestID=\"1\" version=\"1.1\" numberOfResponses=\"1\">"
                      "<xls:DetermineRouteResponse><xls:RouteSummary><xls:TotalTime>PT" +
                      std::to_string(route.GetDuration()) + "S</xls:TotalTime>" +
                      WriteDistance("TotalDistance", route.GetLength(), unit);
    if (const RectangleGeographicArea* area = route.GetGeographicArea()) {
        out += WriteArea(*area);
    }
    out += "</xls:RouteSummary>";
    // The route geometry element appears only for a non-empty line.
    if (route.GetGeometry()->GetCount() > 0) {
        out += "<xls:RouteGeometry>" + WriteLine(*route.GetGeometry()) + "</xls:RouteGeometry>";
    }
    const IList* segments = route.GetSegments();
    if (segments != nullptr && segments->GetCount() > 0) {
        out += "<xls:RouteInstructionsList format=\"text/plain\">";
        for (int i = 0; i < segments->GetCount(); ++i) {
            const RouteSegment& segment = SegmentAt(*segments, i);
            out += "<xls:RouteInstruction duration=\"PT" + std::to_string(segment.GetDuration()) + "S\">";
            if (const String* instruction = segment.GetInstructionItem(INSTRUCTION_FORMAT)) {
                out += "<xls:Instruction>" + Escaped(Utf8(*instruction)) + "</xls:Instruction>";
            }
            out += WriteDistance("distance", segment.GetLength(), unit);
            if (segment.GetGeometry()->GetCount() > 0) {
                out += "<xls:RouteInstructionGeometry>" + WriteLine(*segment.GetGeometry()) +
                       "</xls:RouteInstructionGeometry>";
            }
            if (const RectangleGeographicArea* box = segment.GetBoundingBox()) {
                out += WriteArea(*box);
            }
            out += "</xls:RouteInstruction>";
        }
        out += "</xls:RouteInstructionsList>";
    }
    return out + "</xls:DetermineRouteResponse></xls:Response></xls:XLS>";
}

// Everything an answer sets, as one text to compare (numbers exactly).
std::string Describe(const Route& route)
{
    // Fields are separated by '|' and each segment starts on a new line; numbers go through
    // Number, so two routes that differ in any bit of a length describe differently.
    std::string out =
        Utf8(route.GetLengthUnit()) + "|" + Number(route.GetLength()) + "|" + std::to_string(route.GetDuration()) + "|";
    if (const RectangleGeographicArea* area = route.GetGeographicArea()) {
        out += "area " + WriteArea(*area);
    }
    out += "line " + WriteLine(*route.GetGeometry()) + "|from " + WritePosition(route.GetStartingPoint()) + "|to " +
           WritePosition(route.GetDestinationPoint());
    const IList* segments = route.GetSegments();
    for (int i = 0; segments != nullptr && i < segments->GetCount(); ++i) {
        const RouteSegment& segment = SegmentAt(*segments, i);
        out += "\n" + Number(segment.GetLength()) + "|" + std::to_string(segment.GetDuration()) + "|";
        if (const String* instruction = segment.GetInstructionItem(INSTRUCTION_FORMAT)) {
            out += "text " + Utf8(*instruction) + "|";
        }
        out += WriteLine(*segment.GetGeometry());
        if (const RectangleGeographicArea* box = segment.GetBoundingBox()) {
            out += "|box " + WriteArea(*box);
        }
    }
    return out;
}

void CheckRefusal(const OpenLsFailure& failure, const std::string& answer)
{
    // Only these three results count as documented refusals; any other result fails the run.
    Require(failure.r == E_INVALID_DATA || failure.r == E_FAILURE || failure.r == E_OUT_OF_MEMORY,
            "an answer was refused with an undocumented result");
    Require(!failure.message.empty(), "a refusal without a message");
    // Only a host's refusal carries text taken from the answer, so only then are the code's and
    // message's lengths bounded by it, the fixed HOST_REFUSED text excepted.
    if (failure.r == E_FAILURE) {
        // The host's own words are never longer than the answer that held them.
        Require(failure.code.size() <= answer.size() &&
                    (failure.message == HOST_REFUSED || failure.message.size() <= answer.size()),
                "a refusal's code or message is longer than the answer");
    }
}

// The input as the code (up to its first line break) and message of an
// error list.
void CheckErrorList(const std::string& input)
{
    // An input of "E1\nbad" gives code "E1" and message "bad"; an input without a line break
    // becomes the whole code with an empty message, for which HOST_REFUSED is expected.
    const std::size_t lineBreak = input.find('\n');
    const std::string code = input.substr(0, lineBreak);
    const std::string message = lineBreak == std::string::npos ? std::string() : input.substr(lineBreak + 1);
    const std::string answer = "<?xml version=\"1.0\"?><XLS xmlns=\"http://www.opengis.net/xls\" version=\"1.1\">"
                               "<ResponseHeader><ErrorList highestSeverity=\"Error\"><Error errorCode=\"" +
                               Escaped(code) + "\" severity=\"Error\" message=\"" + Escaped(message) +
                               "\"/></ErrorList></ResponseHeader></XLS>";
    OpenLsFailure failure;
    Require(OpenLsReader::ReadRoute(answer, failure) == nullptr, "an error list was read as a route");
    // The code is compared to the unescaped input, so the reader must resolve every character
    // reference that Escaped wrote.
    Require(failure.r == E_FAILURE && failure.code == code, "an error list's code did not come back as sent");
    Require(failure.message == (message.empty() ? HOST_REFUSED : message),
            "an error list's message did not come back as sent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (Osp::Base::Log::SetThreshold(Osp::Base::LogLevel::None), true);
    (void)quiet;

    const std::string answer(reinterpret_cast<const char*>(data), size);
    OpenLsFailure failure;
    // The reader returns ownership of the route, or null and a filled failure.
    const std::unique_ptr<Route> route = OpenLsReader::ReadRoute(answer, failure);
    if (route == nullptr) {
        CheckRefusal(failure, answer);
    } else {
        Require(failure.r == E_SUCCESS, "a route came with a failure");
        CheckRoute(*route, answer);
        // The route is written back only after CheckRoute, and the reread route must describe as
        // the first one does.
        const std::string written = WriteRoute(*route);
        OpenLsFailure again;
        const std::unique_ptr<Route> reread = OpenLsReader::ReadRoute(written, again);
        Require(reread != nullptr, "a route written back is refused");
        Require(Describe(*reread) == Describe(*route), "a route written back reads differently");
    }
    // Runs for every input, whether or not the input read as a route.
    CheckErrorList(answer);
    return 0;
}
