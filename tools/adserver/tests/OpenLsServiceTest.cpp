/*
 * Feeds XLS documents straight into OpenLsService::Handle and checks the HttpAnswer's status,
 * content type and XML body, with no network in between. Small string builders make route and map
 * requests with a chosen password, units and area, and every request carries requestID 42. Replies
 * are read through Answer, which parses with rapidxml and finds elements by local name, so
 * prefixed and unprefixed tags both match. Map pictures come back as base64 text in a Data
 * element, which FromBase64 turns back into PNG bytes for DecodePng. The fixture builds the
 * service over a SeededStore, whose demo account is the one the requests name.
 */
#include "OpenLsService.h"

#include "AdService.h"
#include "PngInfo.h"
#include "SeededStore.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace adserver { namespace {

using namespace adserver_test;

// The requestID written here is the "42" that the route test later expects back on the Response
// element.
std::string Xls(const std::string& password, const std::string& request)
{
    return "<?xml version=\"1.0\"?><XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" "
           "version=\"1.1\"><RequestHeader clientName=\"demo\" clientPassword=\"" +
           password + "\"/><Request methodName=\"x\" requestID=\"42\" version=\"1.1\">" + request + "</Request></XLS>";
}

std::string Pos(double latitude, double longitude)
{
    char text[64];
    // Latitude comes first, with seven decimals, so 39.9526 and -75.1652 become
    // "<gml:pos>39.9526000 -75.1652000</gml:pos>", 44 characters at most for geographic values.
    std::snprintf(text, sizeof text, "<gml:pos>%.7f %.7f</gml:pos>", latitude, longitude);
    return text;
}

// extra goes inside RoutePlan ahead of the waypoints, which is where the refusal test puts a
// RoutePreference; the start and end points are fixed.
std::string RouteRequest(const std::string& unit, const std::string& extra = "")
{
    return "<DetermineRouteRequest distanceUnit=\"" + unit + "\"><RoutePlan>" + extra +
           "<WayPointList><StartPoint><Position><gml:Point>" + Pos(39.9526, -75.1652) +
           "</gml:Point></Position></StartPoint><EndPoint><Position><gml:Point>" + Pos(39.9515, -75.1605) +
           "</gml:Point></Position></EndPoint></WayPointList></RoutePlan>"
           "<RouteInstructionsRequest format=\"text/plain\" provideGeometry=\"true\"/><RouteGeometryRequest/>"
           "</DetermineRouteRequest>";
}

// The south-west corner is written before the north-east one, and side sets both width and height
// of the picture.
std::string TileRequest(double south, double west, double north, double east, int side = 256)
{
    return "<PortrayMapRequest><Output width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) +
           "\" format=\"image/png\" content=\"Data\"><BBoxContext srsName=\"EPSG:4326\">" + Pos(south, west) +
           Pos(north, east) + "</BBoxContext></Output></PortrayMapRequest>";
}

// The answer's elements and attributes, as the platform reads them.
class Answer {
public:
    // rapidxml parses in place and its nodes point into the buffer, so the text is copied into a
    // mutable, null-terminated m_text that lives as long as m_document; rapidxml throws on
    // malformed input.
    explicit Answer(const std::string& text) : m_text(text.begin(), text.end())
    {
        m_text.push_back('\0');
        m_document.parse<0>(m_text.data());
    }
    // All elements of that name (prefix left out), in document order.
    std::vector<const rapidxml::xml_node<>*> All(const std::string& local) const
    {
        std::vector<const rapidxml::xml_node<>*> found;
        Collect(m_document.first_node(), local, found);
        return found;
    }
    static std::string Attr(const rapidxml::xml_node<>* node, const char* name)
    {
        const rapidxml::xml_attribute<>* a = node->first_attribute(name);
        // A missing attribute gives an empty string, so a later std::stod on it would throw.
        return a != nullptr ? a->value() : "";
    }

private:
    // The walk is depth-first, visiting a node before its children, which yields document order; a
    // name matches when it equals local or ends in ":" plus local, so "Data" finds "xls:Data" but
    // not "MetaData".
    static void Collect(const rapidxml::xml_node<>* node, const std::string& local,
                        std::vector<const rapidxml::xml_node<>*>& found)
    {
        for (; node != nullptr; node = node->next_sibling()) {
            if (node->type() == rapidxml::node_element) {
                const std::string name = node->name();
                if (name == local ||
                    (name.size() > local.size() &&
                     name.compare(name.size() - local.size() - 1, std::string::npos, ":" + local) == 0)) {
                    found.push_back(node);
                }
                Collect(node->first_node(), local, found);
            }
        }
    }
    std::vector<char> m_text;
    rapidxml::xml_document<> m_document;
};

std::string FromBase64(const std::string& text)
{
    // Each 4 base64 characters give 3 bytes. EVP_DecodeBlock counts padding as decoded zero bytes,
    // so each trailing '=' is subtracted: text of 4 characters ending in "==" decodes to 3 and
    // keeps 1. A negative result, meaning bad input, gives an empty string.
    std::string bytes(text.size() / 4 * 3, '\0');
    const int size =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    const std::size_t padding = text.size() >= 2 ? (text[text.size() - 1] == '=') + (text[text.size() - 2] == '=') : 0;
    bytes.resize(size < 0 ? 0 : static_cast<std::size_t>(size) - padding);
    return bytes;
}

class OpenLsServiceTest : public ::testing::Test {
protected:
    HttpAnswer Post(const std::string& body) { return m_service.Handle(body); }

    SeededStore m_seeded;
    // m_seeded is declared first, so the store exists before the service is built on it.
    OpenLsService m_service{*m_seeded.store};
};

TEST_F(OpenLsServiceTest, ARouteComesWithItsLineAndManeuvers)
{
    const HttpAnswer answer = Post(Xls("demo-secret", RouteRequest("M")));
    ASSERT_EQ(200u, answer.status) << answer.body;
    // Position 0 means the content type starts with text/xml, whatever charset follows.
    EXPECT_EQ(0u, answer.contentType.find("text/xml"));
    const Answer read(answer.body);
    ASSERT_EQ(1u, read.All("DetermineRouteResponse").size());
    EXPECT_EQ("42", Answer::Attr(read.All("Response")[0], "requestID"));
    EXPECT_TRUE(read.All("ErrorList").empty());

    const std::vector<const rapidxml::xml_node<>*> line = read.All("LineString");
    ASSERT_FALSE(line.empty());
    const std::vector<const rapidxml::xml_node<>*> instructions = read.All("Instruction");
    ASSERT_GE(instructions.size(), 2u);
    // The first instruction must start with "Head "; every one between the first and the last must
    // start with Turn, Bear or Continue.
    EXPECT_EQ(0, std::string(instructions.front()->value()).find("Head ")) << instructions.front()->value();
    EXPECT_STREQ("Arrive at your destination", instructions.back()->value());
    for (std::size_t i = 1; i + 1 < instructions.size(); ++i) {
        const std::string text = instructions[i]->value();
        EXPECT_TRUE(text.find("Turn ") == 0 || text.find("Bear ") == 0 || text.find("Continue ") == 0) << text;
    }
    // The maneuvers add up to the whole, in whole metres.
    double sum = 0.0;
    for (const auto* distance : read.All("distance")) {
        EXPECT_EQ("M", Answer::Attr(distance, "uom"));
        sum += std::stod(Answer::Attr(distance, "value"));
    }
    const double total = std::stod(Answer::Attr(read.All("TotalDistance")[0], "value"));
    EXPECT_GT(total, 300.0);
    EXPECT_LT(total, 1500.0);
    // The tolerance grows by one metre per instruction, so five instructions allow the maneuvers
    // to miss the total by up to 5.
    EXPECT_NEAR(total, sum, instructions.size());
    int corners = 0;
    // The BoundingBox element must have exactly two children, its two corners.
    for (const rapidxml::xml_node<>* pos = read.All("BoundingBox")[0]->first_node(); pos != nullptr;
         pos = pos->next_sibling()) {
        ++corners;
    }
    EXPECT_EQ(2, corners);
}

TEST_F(OpenLsServiceTest, LengthsComeInTheUnitAskedFor)
{
    const auto total = [this](const std::string& unit) {
        const Answer read(Post(Xls("demo-secret", RouteRequest(unit))).body);
        EXPECT_EQ(unit, Answer::Attr(read.All("TotalDistance")[0], "uom"));
        return std::stod(Answer::Attr(read.All("TotalDistance")[0], "value"));
    };
    const double metres = total("M");
    // Metres are whole, so the total is off by at most 0.5 m, which is 0.0005 km and about 0.0003
    // mi but up to 1.64 ft and 0.55 yd; that is why feet and yards get wider tolerances.
    EXPECT_NEAR(metres / 1000.0, total("KM"), 0.001);
    EXPECT_NEAR(metres / 1609.344, total("MI"), 0.001);
    EXPECT_NEAR(metres / 0.3048, total("FT"), 4.0);
    EXPECT_NEAR(metres / 0.9144, total("YD"), 2.0);
    // A unit outside the five above is refused with 400.
    EXPECT_EQ(400u, Post(Xls("demo-secret", RouteRequest("LEAGUE"))).status);
}

TEST_F(OpenLsServiceTest, OnlyTheAccountsCredentialsAreServed)
{
    // The wrong passwords are a plain wrong word, the right one missing its last character, and an
    // empty one; each is tried on both a route and a map request.
    for (const std::string& password : {std::string("wrong"), std::string("demo-secre"), std::string("")}) {
        for (const std::string& request : {RouteRequest("M"), TileRequest(39.95, -75.17, 39.96, -75.16)}) {
            const HttpAnswer answer = Post(Xls(password, request));
            EXPECT_EQ(403u, answer.status) << password;
            EXPECT_NE(std::string::npos, answer.body.find("errorCode=\"SecurityFailure\""));
            // A refusal must never echo the account's real password.
            EXPECT_EQ(std::string::npos, answer.body.find("demo-secret"));
        }
    }
    std::string noHeader = Xls("demo-secret", RouteRequest("M"));
    // Erases from "<RequestHeader" through the "/>" that closes it, the +2 covering those two
    // characters, so the request has no header at all.
    noHeader.erase(noHeader.find("<RequestHeader"),
                   noHeader.find("/>", noHeader.find("<RequestHeader")) + 2 - noHeader.find("<RequestHeader"));
    EXPECT_EQ(403u, Post(noHeader).status);
}

TEST_F(OpenLsServiceTest, RequestsItCannotReadAreRefused)
{
    std::string deep;
    // A thousand unclosed nested elements under a non-XLS root must be refused, not parsed without
    // limit.
    for (int i = 0; i < 1000; ++i) {
        deep += "<a>";
    }
    // Each case is a body that parses or nearly parses but cannot be served: a latitude of 95, a
    // 5000-pixel side, a box with equal south and north, and an unknown route preference all count
    // as unreadable requests.
    const struct {
        const char* what;
        std::string body;
        unsigned status;
    } cases[] = {
        {"not XML", "route me, please", 400},
        {"another root", "<html/>", 400},
        {"nested beyond reason", deep, 400},
        {"no request", Xls("demo-secret", ""), 400},
        {"one waypoint",
         Xls("demo-secret", "<DetermineRouteRequest><RoutePlan><WayPointList><StartPoint><Position>"
                            "<gml:Point>" +
                                Pos(1, 2) +
                                "</gml:Point></Position></StartPoint>"
                                "</WayPointList></RoutePlan></DetermineRouteRequest>"),
         400},
        {"a position off the Earth", Xls("demo-secret", TileRequest(95.0, -75.17, 39.96, -75.16)), 400},
        {"a picture too large", Xls("demo-secret", TileRequest(39.95, -75.17, 39.96, -75.16, 5000)), 400},
        {"an empty area", Xls("demo-secret", TileRequest(39.95, -75.17, 39.95, -75.16)), 400},
        {"an unknown preference", Xls("demo-secret", RouteRequest("M", "<RoutePreference>Scenic</RoutePreference>")),
         400},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = Post(c.body);
        EXPECT_EQ(c.status, answer.status) << c.what;
        // Every refusal still carries an xls:ErrorList, so clients always get an XLS error body.
        EXPECT_NE(std::string::npos, answer.body.find("<xls:ErrorList")) << c.what;
    }
}

// A tile is a PNG street map: mostly land, with white local streets and their grey casings.
TEST_F(OpenLsServiceTest, MapPicturesAreStreetMapsAndTheSameEachTime)
{
    // Level 16 tile 19084/24821, which holds Philadelphia City Hall.
    const auto edge = [](double tile, bool latitude) {
        // Standard web-map tile arithmetic at level 16 with n = 65536 tiles a side: x maps
        // linearly to longitude, y maps to latitude through the inverse Mercator, and y grows
        // southwards, so row 24822's top edge is the south edge of row 24821.
        const double n = std::exp2(16);
        if (!latitude) {
            return tile / n * 360.0 - 180.0;
        }
        return std::atan(std::sinh(3.14159265358979323846 * (1 - 2 * tile / n))) * 180.0 / 3.14159265358979323846;
    };
    const std::string request =
        Xls("demo-secret", TileRequest(edge(24822, true), edge(19084, false), edge(24821, true), edge(19085, false)));
    const HttpAnswer answer = Post(request);
    ASSERT_EQ(200u, answer.status) << answer.body.substr(0, 300);
    const Answer read(answer.body);
    ASSERT_EQ(1u, read.All("Data").size());
    const std::string png = FromBase64(read.All("Data")[0]->value());
    const PngInfo picture = DecodePng(png);
    ASSERT_TRUE(picture.decoded);
    EXPECT_EQ(256, picture.width);
    EXPECT_EQ(256, picture.height);
    int land = 0;
    int street = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The mask drops alpha, and a pixel counts only when its RGB equals the land or street
            // colour exactly.
            const std::uint32_t rgb = picture.Pixel(x, y) & 0xFFFFFF;
            land += rgb == 0xEFEBE3 ? 1 : 0;
            street += rgb == 0xFFFFFF ? 1 : 0;
        }
    }
    // More than 21845 land pixels and more than 1536 white ones, the latter six full rows' worth,
    // must be found.
    EXPECT_GT(land, 256 * 256 / 3) << "mostly blocks of land";
    EXPECT_GT(street, 256 * 6) << "streets cross the tile";
    // Sending the identical request again must return a byte-identical body.
    EXPECT_EQ(answer.body, Post(request).body) << "the same picture every time";
}

// Neighbouring tiles join: drawn side by side they are the picture of both areas at once.
TEST_F(OpenLsServiceTest, NeighbouringPicturesJoin)
{
    // Both tiles share the south and north edges and are 0.006 degrees wide each, meeting at
    // middle.
    const double south = 39.9480;
    const double north = 39.9525;
    const double west = -75.1700;
    const double middle = -75.1640;
    const double east = -75.1580;
    const PngInfo left = DecodePng(FromBase64(
        Answer(Post(Xls("demo-secret", TileRequest(south, west, north, middle))).body).All("Data")[0]->value()));
    const PngInfo right = DecodePng(FromBase64(
        Answer(Post(Xls("demo-secret", TileRequest(south, middle, north, east))).body).All("Data")[0]->value()));
    ASSERT_TRUE(left.decoded && right.decoded);
    // Both as one picture twice as wide.
    const std::string both =
        Xls("demo-secret", "<PortrayMapRequest><Output width=\"512\" height=\"256\" "
                           "format=\"image/png\"><BBoxContext>" +
                               Pos(south, west) + Pos(north, east) + "</BBoxContext></Output></PortrayMapRequest>");
    const PngInfo whole = DecodePng(FromBase64(Answer(Post(both).body).All("Data")[0]->value()));
    ASSERT_TRUE(whole.decoded);
    int same = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            same += left.Pixel(x, y) == whole.Pixel(x, y) ? 1 : 0;
            same += right.Pixel(x, y) == whole.Pixel(x + 256, y) ? 1 : 0;
        }
    }
    // More than 128450 of the 131072 compared pixels must match, so 98 percent of both halves must
    // agree with the joined picture.
    EXPECT_GT(same, 2 * 256 * 256 * 98 / 100);
}

TEST_F(OpenLsServiceTest, TheServerTakesOpenLsByPostOnly)
{
    AdService service(*m_seeded.store, "http://127.0.0.1:1");
    // Among these paths only /openls takes POST, and HandlePost answers 405 on a path that takes
    // none.
    EXPECT_TRUE(AdService::TakesPost("/openls"));
    EXPECT_FALSE(AdService::TakesPost("/rest/ad/xml"));
    EXPECT_EQ(200u, service.HandlePost("/openls", Xls("demo-secret", RouteRequest("KM"))).status);
    EXPECT_EQ(405u, service.HandlePost("/stats", "").status);
}

}}  // namespace adserver

namespace adserver { namespace {

// The id goes into the attribute raw, so entity and character references in it are decoded by the
// parser before the service sees the id.
std::string WithRequestId(const std::string& id)
{
    return "<?xml version=\"1.0\"?><XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" "
           "version=\"1.1\"><RequestHeader clientName=\"demo\" clientPassword=\"demo-secret\"/><Request "
           "methodName=\"x\" requestID=\"" +
           id + "\" version=\"1.1\">" + RouteRequest("M") + "</Request></XLS>";
}

TEST_F(OpenLsServiceTest, EchoesARequestIdOnlyAsWellFormedXml)
{
    struct Case {
        std::string id;       // as written in the request
        unsigned status;
        std::string echoed;   // as the answer carries it
    };
    // Escaped entities must come back escaped exactly as sent, and two-byte UTF-8 passes;
    // character references to control characters or surrogate code points, a bare 0xFF byte and a
    // 257-character id are each refused.
    const Case cases[] = {
        {"a&amp;b&lt;&quot;", 200, "requestID=\"a&amp;b&lt;&quot;\""},
        {"caf\xc3\xa9", 200, "requestID=\"caf\xc3\xa9\""},
        {"&#1;", 400, ""},
        {"a&#x1B;[31m", 400, ""},
        {"&#xD800;", 400, ""},
        {"&#xDFFF;x", 400, ""},
        {"\xff", 400, ""},
        {std::string(257, 'r'), 400, ""},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = Post(WithRequestId(c.id));
        EXPECT_EQ(answer.status, c.status) << c.id;
        // Whatever the status, the answer must parse as XML; newlines are removed first so the
        // line breaks the server writes do not count against IsPrintable.
        std::vector<char> text(answer.body.begin(), answer.body.end());
        text.push_back('\0');
        rapidxml::xml_document<> document;
        EXPECT_NO_THROW(document.parse<0>(text.data())) << answer.body;
        std::string lines = answer.body;
        lines.erase(std::remove(lines.begin(), lines.end(), '\n'), lines.end());
        EXPECT_TRUE(ToolsText::Utf8Text::IsPrintable(lines)) << "no control character, no broken UTF-8";
        if (c.status == 200) {
            EXPECT_NE(answer.body.find(c.echoed), std::string::npos) << answer.body.substr(0, 400);
        } else {
            EXPECT_NE(answer.body.find("requestID must be printable"), std::string::npos) << answer.body;
        }
    }
}

TEST_F(OpenLsServiceTest, RefusesRoutesCoveringTooMuchGround)
{
    std::string points;
    // The points sit at latitude 40 and longitudes -100, -80, -100, two legs of about 1,700 km
    // each, some 3,400 km together.
    for (int i = 0; i < 3; ++i) {
        const char* kind = i == 0 ? "StartPoint" : i == 2 ? "EndPoint" : "ViaPoint";
        points += std::string("<") + kind + "><Position><gml:Point>" + Pos(40.0, -100.0 + (i % 2) * 20.0) +
                  "</gml:Point></Position></" + kind + ">";
    }
    const HttpAnswer answer = Post(Xls("demo-secret", "<DetermineRouteRequest><RoutePlan><WayPointList>" + points +
                                                          "</WayPointList></RoutePlan></DetermineRouteRequest>"));
    EXPECT_EQ(answer.status, 400u);
    EXPECT_NE(answer.body.find("at most 3,000 km together"), std::string::npos) << answer.body;
}

}}  // namespace adserver
