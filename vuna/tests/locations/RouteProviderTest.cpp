/*
 * Tests the Sylmorn providers that ProviderManager hands out, along with the parsing of their
 * extra information, against a local HTTP server from OpenLsTestHost. The RouteProviderTest
 * fixture starts the server answering with the TWO_TURNS route, connects a route provider pointed
 * at it, and prepares two waypoints. Each test calls Ask, then runs the event loop until
 * RecordingRouteListener has stored enough answers. The listener owns the route lists it receives
 * and deletes them in Clear. Timeout and cleanup tests move the platform Clock by hand and Drain
 * pending events, so no test waits on real time.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "locations/OpenLsTestHost.h"
#include "locations/SylmornAccount.h"
#include "vuna/base/Clock.h"
#include "vuna/base/Log.h"
#include "vuna/locations/services/IMapServiceProvider.h"
#include "vuna/locations/services/IRouteServiceProvider.h"
#include "vuna/locations/services/ProviderManager.h"
#include "vuna/locations/services/Route.h"

using namespace Osp::Locations;
using namespace Osp::Locations::Services;
using Osp::Base::String;
using Osp::Base::Collection::ArrayList;
using Osp::Base::Collection::IList;
using Osp::Base::Runtime::Clock;

namespace VunaTest { namespace {

// A failed conversion is recorded as a test failure, but whatever was written to out is still
// returned, so the caller's own check still runs.
std::string Utf8(const String& text)
{
    std::string out;
    EXPECT_TRUE(ToUtf8(text, out));
    return out;
}

// A route of two maneuvers from City Hall to a store three blocks east.
const char* const TWO_TURNS =
    "<xls:Response requestID=\"1\" version=\"1.1\" numberOfResponses=\"1\"><xls:DetermineRouteResponse>"
    "<xls:RouteSummary><xls:TotalTime>PT3M20S</xls:TotalTime><xls:TotalDistance value=\"0.45\" uom=\"KM\"/>"
    "<xls:BoundingBox><gml:pos>39.9520 -75.1660</gml:pos><gml:pos>39.9530 -75.1600</gml:pos></xls:BoundingBox>"
    "</xls:RouteSummary>"
    "<xls:RouteGeometry><gml:LineString><gml:pos>39.9525 -75.1655</gml:pos><gml:pos>39.9530 -75.1655</gml:pos>"
    "<gml:pos>39.9530 -75.1605</gml:pos></gml:LineString></xls:RouteGeometry>"
    "<xls:RouteInstructionsList format=\"text/plain\">"
    "<xls:RouteInstruction duration=\"PT30S\"><xls:Instruction>Head north on Broad Street</xls:Instruction>"
    "<xls:distance value=\"55\" uom=\"M\"/><xls:RouteInstructionGeometry><gml:LineString>"
    "<gml:pos>39.9525 -75.1655</gml:pos><gml:pos>39.9530 -75.1655</gml:pos></gml:LineString>"
    "</xls:RouteInstructionGeometry></xls:RouteInstruction>"
    "<xls:RouteInstruction duration=\"PT2M50S\"><xls:Instruction><![CDATA[Turn right onto Market & 5th]]>"
    "</xls:Instruction><xls:distance value=\"0.395\" uom=\"KM\"/></xls:RouteInstruction>"
    "<xls:RouteInstruction duration=\"PT0S\"><xls:Instruction>Arrive at your destination</xls:Instruction>"
    "<xls:distance value=\"0\" uom=\"KM\"/></xls:RouteInstruction>"
    "</xls:RouteInstructionsList></xls:DetermineRouteResponse></xls:Response>";

// The text with the first occurrence of from replaced by to.
std::string Edited(std::string text, const std::string& from, const std::string& to)
{
    // A piece that is not found shows up as a failure naming that piece, and the text comes back
    // unchanged instead of hitting replace at npos.
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One call of the listener, kept with everything it carried so tests can look at it after the
// event loop has moved on.
struct Received {
    RequestId id;
    const IRouteServiceProvider* pProvider;
    // Owns the list the listener received; null when the answer carried no routes.
    std::unique_ptr<IList> routes;
    result r;
    std::string errorCode;
    std::string errorMsg;
};

// Records answers in the order they arrive. The after hook lets a test act from inside the
// callback itself.
class RecordingRouteListener : public IRouteServiceListener {
public:
    void OnRouteReceivedN(RequestId requestId, const IRouteServiceProvider& provider, IList* pRoutes, result r,
                          const String& errorCode, const String& errorMsg) override
    {
        // The answer is stored before after runs, so it is recorded even when after destroys the
        // provider that sent it.
        answers.push_back(
            Received{requestId, &provider, std::unique_ptr<IList>(pRoutes), r, Utf8(errorCode), Utf8(errorMsg)});
        if (after) {
            after();
        }
    }
    // Clear runs here so routes still held at the end of a test are deleted, not leaked.
    ~RecordingRouteListener() override { Clear(); }

    // Forgets the answers, deleting the routes they hold (a list deletes
    // only itself, not its routes).
    void Clear()
    {
        for (Received& answer : answers) {
            if (answer.routes) {
                answer.routes->RemoveAll(true);
            }
        }
        // Because routes were emptied first, destroying each unique_ptr frees only the list.
        answers.clear();
    }

    std::vector<Received> answers;
    std::function<void()> after;
};

// Each test starts with a server that answers every request with TWO_TURNS, a connected route
// provider and the start and end waypoints.
class RouteProviderTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // Serve starts the server when there is none, and Connect reads the server's URL through
        // ExtraInfo, so this order is needed.
        Serve(200, XlsAnswer(TWO_TURNS));
        m_provider.reset(Connect(LOC_SVC_PROVIDER_TYPE_ROUTE));
        ASSERT_NE(nullptr, m_provider);
        // The list must be constructed before Add. It holds pointers to the fixture's own
        // Coordinates members.
        m_waypoints.Construct();
        m_start.Set(39.9526, -75.1652, 0.0f);
        m_end.Set(39.9531, -75.1605, 0.0f);
        m_waypoints.Add(&m_start);
        m_waypoints.Add(&m_end);
    }
    void TearDown() override
    {
        m_provider.reset();
        // false leaves the fixture-owned Coordinates alone; the provider is destroyed first, then
        // the waypoints, then the base fixture.
        m_waypoints.RemoveAll(false);
        HttpClientTest::TearDown();
    }

    IRouteServiceProvider* Connect(LocationServiceProviderType type)
    {
        // The cast yields null both when connecting fails and when the provider is not a route
        // provider, which SetUp's check catches.
        return dynamic_cast<IRouteServiceProvider*>(
            ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), type, ExtraInfo(*m_server)));
    }

    void Serve(int status, const std::string& body)
    {
        if (!m_server) {
            StartServer();
        }
        // status and body are captured by value because the handler outlives this call. It
        // replaces any earlier handler, so every later request gets this answer.
        m_server->SetHandler([status, body](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(XmlResponse(status, body));
        });
    }

    RequestId Ask(const RouteServicePreferences* pPreferences = nullptr)
    {
        // Starting at 0 means a GetRoute that never sets the id fails the check below.
        RequestId id = 0;
        EXPECT_EQ(E_SUCCESS, m_provider->GetRoute(m_waypoints, pPreferences, m_listener, id));
        EXPECT_NE(0u, id);
        return id;
    }

    bool RunUntilAnswered(std::size_t count = 1)
    {
        // >= instead of == lets a test stop as soon as enough answers exist, even if more arrive
        // later.
        return RunUntil([this, count] { return m_listener.answers.size() >= count; });
    }

    const Route& OnlyRoute(const Received& answer)
    {
        EXPECT_EQ(E_SUCCESS, answer.r) << answer.errorMsg;
        // A static fallback lets the method return a reference after reporting a failure, without
        // referring to a destroyed object.
        static const Route none;
        if (!answer.routes || answer.routes->GetCount() != 1) {
            ADD_FAILURE() << "no single route";
            return none;
        }
        return *static_cast<const Route*>(answer.routes->GetAt(0));
    }

    std::unique_ptr<IRouteServiceProvider> m_provider;
    RecordingRouteListener m_listener;
    ArrayList m_waypoints;
    Coordinates m_start;
    Coordinates m_end;
};

TEST(ProviderManagerTest, SylmornOffersMapsAndRoutesAndNothingElse)
{
    // No request is sent while connecting here; the HostUrl only has to pass the account checks.
    const String extra("ClientName=demo;ClientPassword=pw;HostUrl=http://127.0.0.1:9/openls");
    std::unique_ptr<ILocationServiceProvider> map(
        ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_MAP, extra));
    ASSERT_NE(nullptr, dynamic_cast<IMapServiceProvider*>(map.get()));
    EXPECT_EQ(String("Sylmorn"), map->GetProviderId());
    EXPECT_EQ(LOC_SVC_PROVIDER_TYPE_MAP, map->GetType());
    std::unique_ptr<ILocationServiceProvider> route(
        ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_ROUTE, extra));
    ASSERT_NE(nullptr, dynamic_cast<IRouteServiceProvider*>(route.get()));
    EXPECT_EQ(LOC_SVC_PROVIDER_TYPE_ROUTE, route->GetType());

    // The cases, in order: an unknown id, the right id in the wrong case, a service type Sylmorn
    // does not offer, no HostUrl, a non-HTTP scheme, and no ClientName. The first three give
    // E_OBJ_NOT_FOUND and the account errors give E_INVALID_ARG.
    const struct {
        const char* id;
        LocationServiceProviderType type;
        const char* extra;
        result r;
    } refused[] = {
        {"OtherMaps", LOC_SVC_PROVIDER_TYPE_MAP, "ClientName=demo;ClientPassword=pw;HostUrl=http://127.0.0.1:9/openls",
         E_OBJ_NOT_FOUND},
        {"sylmorn", LOC_SVC_PROVIDER_TYPE_ROUTE, "ClientName=demo;ClientPassword=pw;HostUrl=http://127.0.0.1:9/openls",
         E_OBJ_NOT_FOUND},
        {"Sylmorn", LOC_SVC_PROVIDER_TYPE_GEOCODING,
         "ClientName=demo;ClientPassword=pw;HostUrl=http://127.0.0.1:9/openls", E_OBJ_NOT_FOUND},
        {"Sylmorn", LOC_SVC_PROVIDER_TYPE_MAP, "ClientName=demo;ClientPassword=pw", E_INVALID_ARG},
        {"Sylmorn", LOC_SVC_PROVIDER_TYPE_MAP, "ClientName=demo;ClientPassword=pw;HostUrl=ftp://h/openls",
         E_INVALID_ARG},
        {"Sylmorn", LOC_SVC_PROVIDER_TYPE_ROUTE, "ClientPassword=pw;HostUrl=http://127.0.0.1:9/openls", E_INVALID_ARG},
    };
    for (const auto& c : refused) {
        // Resetting the last result keeps a value left by an earlier case from satisfying the
        // check below.
        SetLastResult(E_SUCCESS);
        EXPECT_EQ(nullptr, ProviderManager::ConnectToServiceProviderN(String(c.id), c.type, String(c.extra)))
            << c.id << " " << c.extra;
        EXPECT_EQ(c.r, GetLastResult()) << c.id << " " << c.extra;
    }
}

TEST(SylmornAccountTest, ReadsTheExtraInformation)
{
    const struct {
        const char* text;
        bool ok;
        const char* name;
        const char* password;
        const char* host;
    } cases[] = {
        {"ClientName=demo;ClientPassword=demo-secret;HostUrl=http://127.0.0.1:8080/openls", true, "demo", "demo-secret",
         "http://127.0.0.1:8080/openls"},
        {"HostUrl=https://maps.example.com/openls;ClientName=a;ClientPassword=b", true, "a", "b",
         "https://maps.example.com/openls"},
        {"ClientName=a;ClientPassword=p;w=rd;HostUrl=http://h/openls", true, "a", "p;w=rd", "http://h/openls"},
        {"ClientName=a;ClientPassword=;HostUrl=http://h/openls", true, "a", "", "http://h/openls"},
        {"ClientName=;ClientPassword=b;HostUrl=http://h/openls", false, "", "", ""},
        {"ClientName=a;ClientPassword=b;HostUrl=/openls", false, "", "", ""},
        {"ClientName=a;ClientPassword=b;HostUrl=", false, "", "", ""},
        {"", false, "", "", ""},
        {"XClientName=a;ClientPassword=b;HostUrl=http://h/openls", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SylmornAccount account;
        EXPECT_EQ(c.ok, SylmornAccount::Parse(String(c.text), account)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.name, account.clientName) << c.text;
            EXPECT_EQ(c.password, account.clientPassword) << c.text;
            EXPECT_EQ(c.host, account.hostUrl) << c.text;
        }
    }
}

TEST_F(RouteProviderTest, ARequestReturnsAtOnceAndTheRouteComesLater)
{
    const RequestId id = Ask();
    // No answer may arrive inside GetRoute itself; the listener is called only once the event loop
    // runs.
    EXPECT_TRUE(m_listener.answers.empty()) << "never during the call";
    ASSERT_TRUE(RunUntilAnswered());
    const Received& answer = m_listener.answers[0];
    EXPECT_EQ(id, answer.id);
    EXPECT_EQ(m_provider.get(), answer.pProvider);
    const Route& route = OnlyRoute(answer);

    ASSERT_NE(nullptr, route.GetGeographicArea());
    EXPECT_DOUBLE_EQ(39.9520, route.GetGeographicArea()->GetMinLatitude());
    EXPECT_DOUBLE_EQ(-75.1600, route.GetGeographicArea()->GetMaxLongitude());
    // The start comes from the first point of the route line (39.9525), not from the waypoint that
    // was asked for (39.9526).
    EXPECT_DOUBLE_EQ(39.9525, route.GetStartingPoint().GetLatitude()) << "where the line starts, on the street";
    EXPECT_DOUBLE_EQ(-75.1605, route.GetDestinationPoint().GetLongitude());
    ASSERT_EQ(3, route.GetGeometry()->GetCount());
    EXPECT_DOUBLE_EQ(39.9530, static_cast<const Coordinates*>(route.GetGeometry()->GetAt(1))->GetLatitude());
    EXPECT_EQ(String("km"), route.GetLengthUnit());
    EXPECT_DOUBLE_EQ(0.45, route.GetLength());
    // PT3M20S is 3*60+20 = 200 seconds.
    EXPECT_EQ(200, route.GetDuration());

    const IList* pSegments = route.GetSegments();
    ASSERT_NE(nullptr, pSegments);
    ASSERT_EQ(3, pSegments->GetCount());
    const struct {
        const char* instruction;
        // The first maneuver is written as 55 M and read as 0.055 in the route's kilometres. The
        // second one's CDATA text keeps its ampersand as written.
        double length;  // in the route's unit, whatever the maneuver's own
        int linePoints;
    } expected[] = {
        {"Head north on Broad Street", 0.055, 2},
        {"Turn right onto Market & 5th", 0.395, 0},
        {"Arrive at your destination", 0.0, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const RouteSegment* pSegment = static_cast<const RouteSegment*>(pSegments->GetAt(i));
        const String* pText = pSegment->GetInstructionItem(String("text/plain"));
        ASSERT_NE(nullptr, pText);
        EXPECT_EQ(expected[i].instruction, Utf8(*pText));
        EXPECT_EQ(nullptr, pSegment->GetInstructionItem(String("text/html")));
        EXPECT_NEAR(expected[i].length, pSegment->GetLength(), 1e-9);
        // Only the first maneuver carries its own line of two points; the others have an empty
        // geometry, not a null one.
        EXPECT_EQ(expected[i].linePoints, pSegment->GetGeometry()->GetCount());
    }
}

TEST_F(RouteProviderTest, TheRequestIsAnOpenLsRoutePlanWithTheAccountInItsHeader)
{
    Coordinates via;
    via.Set(39.95, -75.163, 0.0f);
    m_waypoints.RemoveAll(false);
    // The via point makes the request carry a ViaPoint between StartPoint and EndPoint.
    for (Coordinates* pPoint : {&m_start, &via, &m_end}) {
        m_waypoints.Add(pPoint);
    }
    RouteServicePreferences preferences;
    preferences.SetDistanceUnit(DISTANCE_UNIT_MILE);
    preferences.SetRouteType(ROUTE_TYPE_FASTEST);
    preferences.SetInstructionGeometryUsed(true);
    preferences.SetPropertyValue(String("sylmorn_route_waypoint_country_code"), String("US"));
    Ask(&preferences);
    // The ViaPoint check below shows that the request still carries the three points given to Ask
    // after the caller edits its list.
    m_waypoints.RemoveAt(1, false);  // the list stays the caller's
    ASSERT_TRUE(RunUntilAnswered());

    ASSERT_EQ(1u, m_server->GetRequests().size());
    const ReceivedRequest& request = m_server->GetRequests()[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/openls", request.target);
    const std::string& body = request.body;
    EXPECT_EQ("demo", AttributeIn(body, "clientName"));
    // Each special character of CLIENT_PASSWORD appears as its XML entity inside the attribute.
    EXPECT_EQ("s3cret&amp;&lt;&quot;pw", AttributeIn(body, "clientPassword"));
    EXPECT_EQ("DetermineRouteRequest", AttributeIn(body, "methodName"));
    EXPECT_EQ("MI", AttributeIn(body, "distanceUnit"));
    EXPECT_EQ(1, CountIn(body, "<RoutePreference>Fastest</RoutePreference>"));
    // Positions are written as latitude then longitude, each with ten decimals.
    EXPECT_EQ(1, CountIn(body, "<StartPoint><Position><gml:Point><gml:pos>39.9526000000 -75.1652000000</gml:pos>"));
    EXPECT_EQ(1, CountIn(body, "<ViaPoint><Position><gml:Point><gml:pos>39.9500000000 -75.1630000000</gml:pos>"));
    EXPECT_EQ(1, CountIn(body, "<EndPoint><Position><gml:Point><gml:pos>39.9531000000 -75.1605000000</gml:pos>"));
    EXPECT_EQ("true", AttributeIn(body, "provideGeometry"));
    EXPECT_EQ(1, CountIn(body, "<RouteGeometryRequest/>"));
    EXPECT_EQ(1, CountIn(body, "<Property name=\"sylmorn_route_waypoint_country_code\" value=\"US\"/>"));

    // The provider remembers what it last asked with.
    std::unique_ptr<RouteServicePreferences> last(m_provider->GetServicePreferencesN(false));
    std::unique_ptr<RouteServicePreferences> defaults(m_provider->GetServicePreferencesN(true));
    EXPECT_EQ(DISTANCE_UNIT_MILE, last->GetDistanceUnit());
    // The defaults stay a metre unit with no route type, whatever the last request used.
    EXPECT_EQ(DISTANCE_UNIT_METER, defaults->GetDistanceUnit());
    EXPECT_EQ(ROUTE_TYPE_NONE, defaults->GetRouteType());
}

TEST_F(RouteProviderTest, EachAnswerCarriesItsOwnRequestId)
{
    // The host answers the second request first.
    std::vector<ServerConnection*> waiting;
    // The handler keeps both connections open until the second request arrives, then answers the
    // second before the first. waiting is captured by reference and lives until the test ends.
    m_server->SetHandler([&waiting](ServerConnection& connection, const ReceivedRequest&) {
        waiting.push_back(&connection);
        if (waiting.size() == 2) {
            waiting[1]->Send(XmlResponse(200, ErrorAnswer("Inconsistent", "No route connects the waypoints.")));
            waiting[0]->Send(XmlResponse(200, XlsAnswer(TWO_TURNS)));
        }
    });
    const RequestId first = Ask();
    const RequestId second = Ask();
    // The ids must differ, or the two answers could not be told apart below.
    EXPECT_NE(first, second);
    ASSERT_TRUE(RunUntilAnswered(2));
    for (const Received& answer : m_listener.answers) {
        if (answer.id == first) {
            EXPECT_EQ(E_SUCCESS, answer.r);
        } else {
            EXPECT_EQ(second, answer.id);
            EXPECT_EQ(E_FAILURE, answer.r);
            EXPECT_EQ(nullptr, answer.routes);
            EXPECT_EQ("Inconsistent", answer.errorCode);
            EXPECT_EQ("No route connects the waypoints.", answer.errorMsg);
        }
    }
}

TEST_F(RouteProviderTest, AHostThatFailsGivesAnErrorResult)
{
    const struct {
        const char* what;
        int status;
        std::string body;
        result r;
        const char* errorCode;
    } cases[] = {
        {"refusal explained", 403, ErrorAnswer("SecurityFailure", "Unknown client."), E_FAILURE, "SecurityFailure"},
        {"server error", 500, "internal server error", E_FAILURE, "500"},
        {"not found", 404, "", E_FAILURE, "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_listener.Clear();
        Serve(c.status, c.body);
        const RequestId id = Ask();
        ASSERT_TRUE(RunUntilAnswered());
        EXPECT_EQ(id, m_listener.answers[0].id);
        EXPECT_EQ(c.r, m_listener.answers[0].r);
        EXPECT_EQ(nullptr, m_listener.answers[0].routes);
        EXPECT_EQ(c.errorCode, m_listener.answers[0].errorCode);
        EXPECT_FALSE(m_listener.answers[0].errorMsg.empty());
    }

    // Nobody listening at the address.
    m_listener.Clear();
    // The failure comes later, through the listener: GetRoute itself still returns E_SUCCESS.
    const int port = FreePort();
    std::unique_ptr<IRouteServiceProvider> nowhere(
        dynamic_cast<IRouteServiceProvider*>(ProviderManager::ConnectToServiceProviderN(
            String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_ROUTE,
            String(("ClientName=a;ClientPassword=b;HostUrl=http://127.0.0.1:" + std::to_string(port) + "/openls")
                       .c_str()))));
    RequestId id = 0;
    ASSERT_EQ(E_SUCCESS, nowhere->GetRoute(m_waypoints, nullptr, m_listener, id));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(E_HOST_UNREACHABLE, m_listener.answers[0].r);
}

TEST_F(RouteProviderTest, UnreadableAnswersGiveInvalidData)
{
    const std::string route(TWO_TURNS);
    const auto replaced = [&route](const std::string& from, const std::string& to) {
        std::string changed = route;
        changed.replace(changed.find(from), from.size(), to);
        return XlsAnswer(changed);
    };
    std::string deep;
    // 300 opening tags with no closing ones, deeper than any real answer nests.
    for (int i = 0; i < 300; ++i) {
        deep += "<xls:Response>";
    }
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"not XML", "Route: go north, then east."},
        {"cut short", XlsAnswer(TWO_TURNS).substr(0, 400)},
        {"another root", "<html><body>maintenance</body></html>"},
        {"no route in the response", XlsAnswer("<xls:Response/>")},
        {"a position of one number", replaced("<gml:pos>39.9530 -75.1655</gml:pos>", "<gml:pos>39.9530</gml:pos>")},
        {"a latitude beyond the pole", replaced("39.9530 -75.1655", "99.9530 -75.1655")},
        {"a length that is no number", replaced("value=\"55\"", "value=\"fifty\"")},
        {"a unit nobody knows", replaced("uom=\"KM\"/><xls:BoundingBox>", "uom=\"LEAGUE\"/><xls:BoundingBox>")},
        // Feet: a maneuver of 1e308 km would be beyond the largest number.
        {"a maneuver length beyond the largest number in the route's unit",
         XlsAnswer(Edited(Edited(route, "value=\"0.45\" uom=\"KM\"", "value=\"1476\" uom=\"FT\""),
                          "value=\"0.395\" uom=\"KM\"", "value=\"1e308\" uom=\"KM\""))},
        {"nested deeper than any answer", XlsAnswer(deep)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_listener.Clear();
        Serve(200, c.body);
        Ask();
        ASSERT_TRUE(RunUntilAnswered());
        // Every case gives E_INVALID_DATA, not E_FAILURE, and comes with a message.
        EXPECT_EQ(E_INVALID_DATA, m_listener.answers[0].r);
        EXPECT_EQ(nullptr, m_listener.answers[0].routes);
        EXPECT_FALSE(m_listener.answers[0].errorMsg.empty());
    }
}

TEST_F(RouteProviderTest, LengthsInTheRoutesOwnUnitAreKeptAsWritten)
{
    const struct {
        const char* what;
        const char* total;   // replaces the total's value="0.45" uom="KM"
        const char* second;  // replaces the second maneuver's value="0.395" uom="KM"
        double totalLength;
        double secondLength;
    } cases[] = {
        // Converted to metres and back, each would come out a step of the
        // last digit away.
        {"miles", "value=\"0.45\" uom=\"MI\"", "value=\"1.7\" uom=\"MI\"", 0.45, 1.7},
        // Times 1,609.344 it would pass the largest number.
        {"the largest lengths", "value=\"1e308\" uom=\"MI\"", "value=\"1.5e308\" uom=\"MI\"", 1e308, 1.5e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string route =
            Edited(Edited(TWO_TURNS, "value=\"0.45\" uom=\"KM\"", c.total), "value=\"0.395\" uom=\"KM\"", c.second);
        m_listener.Clear();
        Serve(200, XlsAnswer(route));
        Ask();
        ASSERT_TRUE(RunUntilAnswered());
        const Route& read = OnlyRoute(m_listener.answers[0]);
        EXPECT_EQ(String("mi"), read.GetLengthUnit());
        // Exact equality is checked because a length already in the route's unit is stored
        // unchanged, with no rounding from a conversion.
        EXPECT_EQ(c.totalLength, read.GetLength());
        ASSERT_NE(nullptr, read.GetSegments());
        ASSERT_EQ(3, read.GetSegments()->GetCount());
        EXPECT_EQ(c.secondLength, static_cast<const RouteSegment*>(read.GetSegments()->GetAt(1))->GetLength());
    }
}

TEST_F(RouteProviderTest, AnAnswerLargerThanTheCapIsRefused)
{
    std::string huge = XlsAnswer(TWO_TURNS);
    // The padding is an XML comment, so the answer stays well-formed and only its size (1100 *
    // 1024 = 1,126,400 extra bytes) can cause the refusal.
    huge.insert(huge.find("<xls:ResponseHeader/>"), "<!--" + std::string(1100 * 1024, 'x') + "-->");
    Serve(200, huge);
    Ask();
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(E_MAX_EXCEEDED, m_listener.answers[0].r);
}

TEST_F(RouteProviderTest, SilentAndSlowHostsTimeOutOnThePlatformClock)
{
    const std::string answer = XmlResponse(200, XlsAnswer(TWO_TURNS));
    const struct {
        const char* what;
        std::size_t sent;  // bytes of the answer the host sends, then nothing
    } cases[] = {{"silent", 0}, {"stops half way", answer.size() / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_listener.Clear();
        // Requests pile up across cases, so each case waits for the count to grow past what the
        // earlier ones left.
        const std::size_t before = m_server->GetRequests().size();
        const std::string part = answer.substr(0, c.sent);
        m_server->SetHandler([part](ServerConnection& connection, const ReceivedRequest&) {
            if (!part.empty()) {
                connection.Send(part);
            }
        });
        Ask();
        // Waiting until the server holds the request means the provider is already waiting for the
        // reply before the clock moves.
        ASSERT_TRUE(RunUntil([this, before] { return m_server->GetRequests().size() > before; }));
        Drain();
        // One short of 20000 there is still no answer; the single step after that brings the
        // timeout. This holds for a silent host and for one that stopped partway through the
        // answer.
        Clock::Advance(19999);
        Drain();
        EXPECT_TRUE(m_listener.answers.empty());
        Clock::Advance(1);
        Drain();
        ASSERT_EQ(1u, m_listener.answers.size());
        EXPECT_EQ(E_TIMEOUT, m_listener.answers[0].r);
        EXPECT_FALSE(m_listener.answers[0].errorMsg.empty());
    }
}

TEST_F(RouteProviderTest, CancelledAndOrphanedRequestsAreNeverAnswered)
{
    // The server never replies, so only a cancel, a deleted provider or a timeout can end a
    // request.
    m_server->SetHandler([](ServerConnection&, const ReceivedRequest&) {});
    const RequestId id = Ask();
    EXPECT_EQ(E_SUCCESS, m_provider->CancelRequest(id));
    // A request that was already cancelled is no longer known, so cancelling it again gives
    // E_OBJ_NOT_FOUND.
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_provider->CancelRequest(id));
    Ask();
    ASSERT_TRUE(RunUntil([this] { return m_server->GetRequests().size() >= 1; }));
    // The second request is still open here; deleting the provider must drop it. The clock is then
    // moved past the timeout so a late answer would have had its chance.
    m_provider.reset();
    Clock::Advance(60000);
    Drain();
    EXPECT_TRUE(m_listener.answers.empty());
}

TEST_F(RouteProviderTest, TheListenerMayDeleteTheProvider)
{
    // The first answer deletes the provider from inside the callback, which leaves the second
    // request without its provider.
    m_listener.after = [this] { m_provider.reset(); };
    Ask();
    Ask();
    ASSERT_TRUE(RunUntilAnswered());
    Clock::Advance(60000);
    // Twenty turns of the event loop after the timeout would deliver any answer still pending for
    // the second request.
    for (int i = 0; i < 20; ++i) {
        Osp::Base::Runtime::EventLoop::RunOne(10);
    }
    EXPECT_EQ(1u, m_listener.answers.size());
}

TEST_F(RouteProviderTest, RefusesWaypointsItCannotRoute)
{
    // 77 checks that a refused call leaves the caller's id untouched.
    RequestId id = 77;
    ArrayList one;
    one.Construct();
    one.Add(&m_start);
    EXPECT_EQ(E_INVALID_ARG, m_provider->GetRoute(one, nullptr, m_listener, id));
    String notAPlace("here");
    // The list now has two elements, but the second is a String, not Coordinates.
    one.Add(&notAPlace);
    EXPECT_EQ(E_INVALID_ARG, m_provider->GetRoute(one, nullptr, m_listener, id));
    ArrayList many;
    many.Construct();
    // The loop runs MAX_WAYPOINTS + 1 times, one more than allowed.
    for (int i = 0; i <= IRouteServiceProvider::MAX_WAYPOINTS; ++i) {
        many.Add(&m_start);
    }
    EXPECT_EQ(E_INVALID_ARG, m_provider->GetRoute(many, nullptr, m_listener, id));
    EXPECT_EQ(77u, id);
    // false, because the lists hold pointers to objects they do not own.
    one.RemoveAll(false);
    many.RemoveAll(false);
    Drain();
    // The Drain gives any queued work a chance to send. No refused call reached the server.
    EXPECT_TRUE(m_server->GetRequests().empty());
}

TEST_F(RouteProviderTest, ThePasswordNeverReachesTheLog)
{
    Osp::Base::LogCapture log;
    Serve(403, ErrorAnswer("SecurityFailure", "Unknown client."));
    Ask();
    ASSERT_TRUE(RunUntilAnswered());
    // An empty ClientName makes this connect fail, which adds a second path that logs. The HostUrl
    // is never contacted.
    delete ProviderManager::ConnectToServiceProviderN(String("Sylmorn"), LOC_SVC_PROVIDER_TYPE_ROUTE,
                                                      String("ClientName=;ClientPassword=s3cret;HostUrl=x"));
    EXPECT_FALSE(log.Entries().empty());
    // s3cret begins CLIENT_PASSWORD too, so this one search covers both the 403 answer and the
    // refused account.
    EXPECT_FALSE(log.Contains("s3cret"));
}

}}  // namespace VunaTest
