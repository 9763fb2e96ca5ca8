// Connections that cannot be held cheaply: deadlines that count whole steps, slots that a
// behaving client always gets, the Host check, and the framing the server refuses.
#include "RawConnection.h"
#include "ServerFixture.h"
#include "TestClient.h"
#include "TestRequests.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace adserver { namespace {

using namespace adserver_test;
using namespace ToolsTest;
using namespace std::chrono_literals;

using HttpLimitsTest = ServerFixture;

// Keeps sending one byte every 50 ms for up to five seconds; true when the server closed the
// connection before that.
bool ClosedWhileTrickling(RawConnection& connection)
{
    // 100 rounds of 50 ms cover five seconds. A failed send also counts as the server having
    // closed.
    for (int i = 0; i < 100; ++i) {
        if (!connection.Send("a") || connection.WaitClosed(50ms)) {
            return true;
        }
    }
    return false;
}

std::string Post(const std::string& host, const std::string& body, const std::string& extraFields = "")
{
    // extraFields must end each field with "\r\n" itself. Content-Length always matches the body.
    return "POST /openls HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: text/xml\r\n" + extraFields +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Later tests expect a 403 carrying "SecurityFailure" for this request, so it gets a quick answer
// without a real map being drawn.
const std::string WRONG_PASSWORD_MAP = "<XLS xmlns=\"http://www.opengis.net/xls\"><RequestHeader clientName=\"demo\" "
                                       "clientPassword=\"wrong\"/><Request><PortrayMapRequest/></Request></XLS>";

// A route the planner spends real time on (far more than a check-in): three waypoints across
// about 340 km.
std::string LongRoute()
{
    std::string points;
    for (int i = 0; i < 3; ++i) {
        char pos[96];
        // i = 0, 1, 2 give 40.0 -80.0, 40.5 -78.0 and 40.0 -76.0. The latitude alternates while
        // the longitude steps two degrees east.
        std::snprintf(pos, sizeof pos, "<gml:pos>%.4f %.4f</gml:pos>", 40.0 + (i % 2) * 0.5, -80.0 + i * 2.0);
        const char* kind = i == 0 ? "StartPoint" : i == 2 ? "EndPoint" : "ViaPoint";
        points += std::string("<") + kind + "><Position><gml:Point>" + pos + "</gml:Point></Position></" + kind + ">";
    }
    return "<XLS xmlns=\"http://www.opengis.net/xls\" xmlns:gml=\"http://www.opengis.net/gml\" version=\"1.1\">"
           "<RequestHeader clientName=\"demo\" clientPassword=\"demo-secret\"/><Request requestID=\"r\">"
           "<DetermineRouteRequest><RoutePlan><WayPointList>" +
           points + "</WayPointList></RoutePlan><RouteGeometryRequest/></DetermineRouteRequest></Request></XLS>";
}

TEST_F(HttpLimitsTest, ABehavingClientGetsThroughWhileSixtyFourAndMoreAreHeld)
{
    // 40 kept-alive clients and 40 slow heads make 80 connections against 64 slots.
    StartServer();  // 64 slots
    std::vector<std::unique_ptr<Client>> keptAlive;
    for (int i = 0; i < 40; ++i) {
        keptAlive.push_back(std::make_unique<Client>(m_server->Port()));
        ASSERT_EQ(keptAlive.back()->Get("/stats").result_int(), 200);
    }
    std::vector<std::unique_ptr<RawConnection>> slowHeads;
    for (int i = 0; i < 40; ++i) {
        slowHeads.push_back(std::make_unique<RawConnection>(m_server->Port()));
        ASSERT_TRUE(slowHeads.back()->IsConnected());
        // The head never reaches its blank line, so each of these connections waits on an
        // unfinished header.
        ASSERT_TRUE(slowHeads.back()->Send("GET /stats HTTP/1.1\r\nHost: " + OwnHost() + "\r\nX-Slow: a"));
    }
    for (int round = 0; round < 5; ++round) {
        Client behaving(m_server->Port());
        // A fresh connection must still get a 200 in every round, so some held connection has to
        // give way each time.
        EXPECT_EQ(behaving.Get(ConfigTarget()).result_int(), 200) << "round " << round;
    }
}

TEST_F(HttpLimitsTest, TheOldestIdleConnectionGivesWayFirst)
{
    HttpServerSettings settings;
    settings.maxSessions = 2;
    StartServer(settings);
    Client first(m_server->Port());
    Client second(m_server->Port());
    EXPECT_EQ(first.Get("/stats").result_int(), 200);
    EXPECT_EQ(second.Get("/stats").result_int(), 200);
    Client third(m_server->Port());
    EXPECT_EQ(third.Get("/stats").result_int(), 200);
    // With two slots, the third connection pushes out the one idle longest, which is first, while
    // second stays usable.
    EXPECT_TRUE(first.ClosedByServer()) << "the longest idle gave way";
    EXPECT_EQ(second.Get("/stats").result_int(), 200);
}

TEST_F(HttpLimitsTest, DeadlinesCountWholeStepsNotReads)
{
    HttpServerSettings settings;
    settings.headerTimeout = 300ms;
    settings.drainTimeout = 300ms;
    StartServer(settings);

    RawConnection slowHead(m_server->Port());
    ASSERT_TRUE(slowHead.Send("GET /stats HTTP/1.1\r\nHost: " + OwnHost() + "\r\nX-Slow: "));
    // Even with a byte arriving every 50 ms, the 300 ms header deadline counts the whole head, so
    // the server must close well within five seconds.
    EXPECT_TRUE(ClosedWhileTrickling(slowHead)) << "a head sent a byte at a time";

    RawConnection refused(m_server->Port());
    ASSERT_TRUE(refused.Send("GET /stats HTTP/1.1\r\nHost: " + OwnHost() + "\r\nContent-Length: 100000\r\n\r\n"));
    // The 100000-byte body is refused with 413. The body that follows then gets only the 300 ms
    // drain time, not a fresh deadline per read.
    ASSERT_TRUE(refused.WaitFor("413", 10s));
    EXPECT_TRUE(ClosedWhileTrickling(refused)) << "the drain after a refusal";
}

TEST_F(HttpLimitsTest, KeptAliveConnectionsEndWhenIdleOrAfterTheirRequests)
{
    HttpServerSettings settings;
    settings.idleTimeout = 200ms;
    settings.maxRequestsPerConnection = 2;
    StartServer(settings);

    Client idle(m_server->Port());
    EXPECT_TRUE(idle.Get("/stats").keep_alive());
    // After the 200 ms idle timeout, the kept-alive connection is closed without any request.
    EXPECT_TRUE(idle.ClosedByServer());

    Client busy(m_server->Port());
    EXPECT_TRUE(busy.Get("/stats").keep_alive());
    const auto last = busy.Get("/stats");
    EXPECT_EQ(last.result_int(), 200);
    // The second request reaches maxRequestsPerConnection, so its answer already says the
    // connection will close.
    EXPECT_FALSE(last.keep_alive());
    EXPECT_TRUE(busy.ClosedByServer());
}

TEST_F(HttpLimitsTest, AnswersOnlyItsOwnAddressAndTheNamesItWasGiven)
{
    HttpServerSettings settings;
    settings.allowedHosts = {"ads.tavro.test"};
    StartServer(settings);
    const std::string port = std::to_string(m_server->Port());
    struct Case {
        std::string hostLines;
        int status;
    };
    // Accepted forms are loopback or localhost with exactly the server's port (in any letter
    // case), bracketed IPv6 loopback, and the given name with or without any numeric port. Refused
    // forms are a missing or wrong port, other names, names that merely start with the given one,
    // a non-numeric port, junk after the bracket, an empty or missing Host, and a second Host
    // field.
    const Case cases[] = {
        {"Host: 127.0.0.1:" + port + "\r\n", 200},
        {"Host: localhost:" + port + "\r\n", 200},
        {"Host: LocalHost:" + port + "\r\n", 200},
        {"Host: [::1]:" + port + "\r\n", 200},
        {"Host: ads.tavro.test\r\n", 200},
        {"Host: ADS.tavro.test:8080\r\n", 200},
        {"Host: 127.0.0.1\r\n", 421},
        {"Host: 127.0.0.1:1\r\n", 421},
        {"Host: localhost:" + port + "0\r\n", 421},
        {"Host: rebound.example\r\n", 421},
        {"Host: rebound.example:" + port + "\r\n", 421},
        {"Host: ads.tavro.test.rebound.example\r\n", 421},
        {"Host: ads.tavro.test:x\r\n", 421},
        {"Host: [::1]x:" + port + "\r\n", 421},
        {"Host: \r\n", 421},
        {"", 421},
        {"Host: 127.0.0.1:" + port + "\r\nHost: rebound.example\r\n", 421},
    };
    for (const Case& c : cases) {
        Client client(m_server->Port());
        const auto response = client.SendRaw("GET /stats HTTP/1.1\r\n" + c.hostLines + "\r\n");
        EXPECT_EQ(response.result_int(), c.status) << c.hostLines;
        if (c.status == 421) {
            // A 421 answer must not leak the stats body and must end the connection.
            EXPECT_EQ(response.body().find("reportCount"), std::string::npos);
            EXPECT_TRUE(client.ClosedByServer());
        }
    }
}

TEST_F(HttpLimitsTest, RefusesTransferCodingsItWouldIgnore)
{
    StartServer();
    const std::string chunk = [] {
        char size[16];
        // The chunk size is written in hex, as chunked framing requires.
        std::snprintf(size, sizeof size, "%zx", WRONG_PASSWORD_MAP.size());
        return std::string(size) + "\r\n" + WRONG_PASSWORD_MAP + "\r\n0\r\n\r\n";
    }();
    const std::string head = "POST /openls HTTP/1.1\r\nHost: " + OwnHost() + "\r\nTransfer-Encoding: ";
    // Any coding list other than a lone "chunked" is refused with 501 rather than having its body
    // misread.
    for (const char* coding : {"gzip, chunked", "chunked, chunked", "identity"}) {
        Client client(m_server->Port());
        EXPECT_EQ(client.SendRaw(head + coding + "\r\n\r\n" + chunk).result_int(), 501) << coding;
    }
    Client plain(m_server->Port());
    const auto answered = plain.SendRaw(head + "chunked\r\n\r\n" + chunk);
    // A lone chunked coding is decoded, so the wrong password reaches the XLS handler and gets its
    // 403.
    EXPECT_EQ(answered.result_int(), 403) << "a chunked body is read";
    EXPECT_NE(answered.body().find("SecurityFailure"), std::string::npos);
}

TEST_F(HttpLimitsTest, AnswersExpectContinueBeforeTheBody)
{
    StartServer();
    RawConnection waiting(m_server->Port());
    const std::string request = Post(OwnHost(), WRONG_PASSWORD_MAP, "Expect: 100-continue\r\n");
    const std::size_t bodyStart = request.size() - WRONG_PASSWORD_MAP.size();
    // Only the head is sent, so the interim 100 Continue must come before any body exists.
    ASSERT_TRUE(waiting.Send(request.substr(0, bodyStart)));
    ASSERT_TRUE(waiting.WaitFor("HTTP/1.1 100 Continue\r\n\r\n", 10s));
    ASSERT_TRUE(waiting.Send(request.substr(bodyStart)));
    EXPECT_TRUE(waiting.WaitFor("SecurityFailure", 10s));

    Client other(m_server->Port());
    // An unknown expectation gets 417.
    EXPECT_EQ(other.SendRaw(Post(OwnHost(), WRONG_PASSWORD_MAP, "Expect: something-else\r\n")).result_int(), 417);
}

TEST_F(HttpLimitsTest, TheLogCarriesNoRawBytesOfClients)
{
    std::ostringstream log;
    HttpServerSettings settings;
    settings.log = &log;
    StartServer(settings);
    Client client(m_server->Port());
    // The target carries invalid UTF-8. The log is expected to show those bytes as \xFF-style
    // escapes.
    EXPECT_EQ(client.SendRaw("GET /\xff\xfe\xc3(x HTTP/1.1\r\nHost: " + OwnHost() + "\r\n\r\n").result_int(), 404);
    EXPECT_EQ(client.Get("/r\xc3\xa9sum\xc3\xa9").result_int(), 404);
    // Stopping first ensures every log line has been written before the stream is read.
    StopServer();
    const std::string text = log.str();
    EXPECT_NE(text.find("GET /\\xFF\\xFE\\xC3(x 404"), std::string::npos) << text;
    EXPECT_NE(text.find("GET /r\xc3\xa9sum\xc3\xa9 404"), std::string::npos) << "UTF-8 stays readable";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(ToolsText::Utf8Text::IsPrintable(line)) << line;
    }
}

TEST_F(HttpLimitsTest, RoutesBeingPlannedDoNotHoldUpCheckins)
{
    StartServer();
    std::vector<std::unique_ptr<RawConnection>> routes;
    for (int i = 0; i < 3; ++i) {
        routes.push_back(std::make_unique<RawConnection>(m_server->Port()));
        ASSERT_TRUE(routes.back()->Send(Post(OwnHost(), LongRoute())));
    }
    Client checkin(m_server->Port());
    Checkin request;
    request.latitude = 39.9526;
    request.longitude = -75.1652;
    // The three long routes were sent before this check-in, and the check-in must still be
    // answered.
    EXPECT_EQ(checkin.Get(CheckinTarget(request)).result_int(), 200);
    int answered = 0;
    for (const auto& route : routes) {
        // A zero wait only checks what has already arrived, so this counts routes finished by the
        // time the check-in was answered.
        answered += route->WaitFor("</xls:XLS>", 0ms) ? 1 : 0;
    }
    EXPECT_LE(answered, 1) << "the check-in waited for the routes sent before it";
    for (const auto& route : routes) {
        // Each route must still finish, within a generous two minutes.
        EXPECT_TRUE(route->WaitFor("DetermineRouteResponse", 120s)) << route->Received().substr(0, 300);
    }
}

TEST_F(HttpLimitsTest, RoutesBeyondTheQueueGetABusyAnswer)
{
    HttpServerSettings settings;
    // Only one route may wait, so of the three sent at once at least one is expected to be turned
    // away.
    settings.maxWaitingRoutes = 1;
    StartServer(settings);
    std::vector<std::unique_ptr<RawConnection>> routes;
    for (int i = 0; i < 3; ++i) {
        routes.push_back(std::make_unique<RawConnection>(m_server->Port()));
        ASSERT_TRUE(routes.back()->Send(Post(OwnHost(), LongRoute())));
    }
    int planned = 0;
    int busy = 0;
    for (const auto& route : routes) {
        ASSERT_TRUE(route->WaitFor("</xls:XLS>", 120s));
        planned += route->Received().find("DetermineRouteResponse") != std::string::npos ? 1 : 0;
        // A busy answer must start with the 503 status line and still carry an XLS ErrorList.
        busy += route->Received().find("HTTP/1.1 503") == 0 && route->Received().find("ErrorList") != std::string::npos
                    ? 1
                    : 0;
    }
    EXPECT_GE(planned, 1);
    EXPECT_GE(busy, 1);
    // Every route ends either planned or busy, never both or neither.
    EXPECT_EQ(planned + busy, 3);
}

}}  // namespace adserver
