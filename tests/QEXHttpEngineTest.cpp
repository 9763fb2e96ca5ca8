/*
 * Drives QEXHttpEngine against a local test server on an event loop with a virtual clock.
 * RecordingEngine logs each transaction notification before passing it on to the base class, and
 * the fixture runs the loop until the last logged event is a completion or a failure. The tests
 * check the URL each send method builds, percent-encoding of values, when the connection's session
 * is made or rebuilt, and release of the current transaction. They also cover a transaction
 * replaced or an engine destroyed mid-request, the failure texts of misbehaving servers, and
 * keeping the password out of the log. Network faults and settings are injected through
 * VunaDevice::Network and reset right after the send they target.
 */
#include "QEXHttpEngine.h"

#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <boost/format.hpp>
#include <gtest/gtest.h>

#include "RefCounted.h"
#include "http/NetworkTest.h"
#include "vuna/base/Log.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

namespace {

using Tavro::http::Transaction;
using Tavro::util::WeakPtrBase;
using TavroTest::ReceivedRequest;
using TavroTest::RunUntil;
using TavroTest::ServerConnection;
using TavroTest::TestHttpServer;
using VunaDevice::DeviceClock;
using VunaDevice::LogCapture;
using VunaDevice::LogEntry;

typedef std::vector<std::string> Events;

// An engine that writes down its notifications and then handles them as the
// engine does.
class RecordingEngine : public QEXHttpEngine {
public:
    void TransactionCompleted(Transaction* transaction) override
    {
        events.push_back("completed");
        QEXHttpEngine::TransactionCompleted(transaction);
    }
    void TransactionFailed(Transaction* transaction, const std::string& reason) override
    {
        events.push_back("failed: " + reason);
        QEXHttpEngine::TransactionFailed(transaction, reason);
    }
    void TransactionDataReceived(Transaction* transaction, const std::string& data) override
    {
        events.push_back("data: " + data);
        QEXHttpEngine::TransactionDataReceived(transaction, data);
    }

    bool Finished() const
    {
        // rfind with position 0 is a prefix test, true only when the last event starts with
        // "failed: ". An empty list means nothing has been reported yet.
        return !events.empty() && (events.back() == "completed" || events.back().rfind("failed: ", 0) == 0);
    }

    Events events;
};

// The values of an ordinary request.
const char* const KEYWORD = "coffee";
const char* const PARTNER = "tavro";
const char* const SERIAL = "356938035643809";
const char* const CHECKIN = "endusercheckin";
const char* const CLIENT = "acme";
const char* const PASSWORD = "secret";
const char* const STAMP = "2011.04.03.17.08.52";

// Returns the host address the connection's session was given, or an empty string when there is no
// session. The UTF-16 text is narrowed one unit at a time, which keeps ASCII addresses intact.
std::string HostAddress(const QEXHttpEngine& engine)
{
    const Tavro::http::Connection::Impl* session = engine.GetConnection().GetSession();
    if (session == nullptr) {
        return "";
    }
    const std::u16string address = session->GetHostAddress().ToU16String();
    return std::string(address.begin(), address.end());
}

class QEXHttpEngineTest : public TavroTest::NetworkTest {
protected:
    void TearDown() override
    {
        // Drops the engine, and with it any running transaction, before the base fixture tears
        // down the network harness.
        m_engine.reset();
        NetworkTest::TearDown();
    }

    void SendAd(const std::string& keyword, const std::string& server)
    {
        // Only the keyword and the server address vary; position and credentials are the fixed
        // values above.
        m_engine->SendAdRequestHighRes(keyword, 40.5, -75.25, PARTNER, SERIAL, CHECKIN, CLIENT, PASSWORD, server);
    }

    bool RunToEnd()
    {
        // Runs the event loop until the engine has reported completion or failure; returns false
        // if RunUntil gives up first.
        return RunUntil([this] { return m_engine->Finished(); });
    }

    std::unique_ptr<RecordingEngine> m_engine{new RecordingEngine()};
};

struct UrlCase {
    const char* name;
    std::function<void(QEXHttpEngine&, const std::string&)> send;
    const char* target;  // the URL after the server address
};

TEST_F(QEXHttpEngineTest, EachRequestFillsItsLayout)
{
    // Each case pairs a send method with the URL tail it must build. Numeric coordinates are
    // written with six decimals, in geoLocation and in the lat_req/lon_req pair: 40.5 becomes
    // 40.500000. Coordinates passed as text go through unchanged.
    const UrlCase cases[] = {
        {"high-resolution ad",
         [](QEXHttpEngine& e, const std::string& server) {
             e.SendAdRequestHighRes(KEYWORD, 40.5, -75.25, PARTNER, SERIAL, CHECKIN, CLIENT, PASSWORD, server);
         },
         "/rest/ad/xml?siteId=2158&keywords=coffee&geoLocation=40.500000,-75.250000&partnerName=tavro"
         "&deviceSerialNum=356938035643809&a=endusercheckin&clientName=acme&clientPassword=secret"
         "&bannerSizes=104&imageSizes=203&couponSizes=303&iconsizes=4&imageType=binary"},
        {"low-resolution ad at latitude 0",
         [](QEXHttpEngine& e, const std::string& server) {
             e.SendAdRequestLowRes("tea", 0.0, 13.377704, PARTNER, SERIAL, CHECKIN, CLIENT, PASSWORD, server);
         },
         "/rest/ad/xml?siteId=2158&keywords=tea&geoLocation=0.000000,13.377704&partnerName=tavro"
         "&deviceSerialNum=356938035643809&a=endusercheckin&clientName=acme&clientPassword=secret"
         "&bannerSizes=103&imageSizes=202&couponSizes=302&iconsizes=3&imageType=binary"},
        {"action notification",
         [](QEXHttpEngine& e, const std::string& server) {
             e.SendClickNotification("enduseractions", "40.5", "-75.25", 1, "42", "7", STAMP, "LANDINGPAGE", SERIAL,
                                     CLIENT, PASSWORD, server, PARTNER, 40.5, -75.25);
         },
         "/rest/ad/xml?a=enduseractions&lon=-75.25&lat=40.5&actioncount=1&cid=42&sid=7&tim=2011.04.03.17.08.52"
         "&typ=LANDINGPAGE&prm=here&deviceSerialNum=356938035643809&clientName=acme&clientPassword=secret"
         "&partnerName=tavro&lat_req=40.500000&lon_req=-75.250000"},
        {"impression notification",
         [](QEXHttpEngine& e, const std::string& server) {
             e.SendImpressionNotification("-33.9", "151.2", 3, "42", STAMP, SERIAL, CLIENT, PASSWORD, server, PARTNER,
                                          -33.8688, 151.2093);
         },
         "/rest/ad/xml?a=enduseractions&lon=151.2&lat=-33.9&actioncount=3&cid=42&tim=2011.04.03.17.08.52"
         "&typ=IMPRESSION&prm=here&deviceSerialNum=356938035643809&clientName=acme&clientPassword=secret"
         "&partnerName=tavro&lat_req=-33.868800&lon_req=151.209300"},
        {"configuration",
         [](QEXHttpEngine& e, const std::string& server) {
             e.SendConfigurationRequest(CLIENT, PASSWORD, server, PARTNER);
         },
         "/rest/ad/xml?a=sdkconfigxml&clientName=acme&clientPassword=secret&partnerName=tavro"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Events are cleared per case, so the expected list holds only this request's
        // notifications; "data: " carries an empty body.
        m_engine->events.clear();
        c.send(*m_engine, m_server->GetAddress());
        ASSERT_TRUE(m_engine->GetCurrentTransaction());
        // The URI is built inside the send call itself, so it can be checked before the loop has
        // run at all.
        EXPECT_EQ(m_server->GetAddress() + c.target, m_engine->GetCurrentTransaction()->GetRequest()->GetUri());

        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ((Events{"data: ", "completed"}), m_engine->events);
        // The server must receive exactly the target that was built, using the GET method.
        EXPECT_EQ(c.target, m_server->GetRequests().back().target);
        EXPECT_EQ("GET", m_server->GetRequests().back().method);
    }
}

TEST_F(QEXHttpEngineTest, TextValuesArePercentEncoded)
{
    // Reserved characters, a space, UTF-8 bytes and '%' itself become %XX with uppercase hex.
    // Unreserved letters, digits and "-._~" pass through, and an empty keyword stays empty.
    const struct {
        const char* keyword;
        const char* inQuery;
    } cases[] = {
        {"a&b=c d", "a%26b%3Dc%20d"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"50%+/?#", "50%25%2B%2F%3F%23"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        SendAd(c.keyword, m_server->GetAddress());
        const std::string uri = m_engine->GetCurrentTransaction()->GetRequest()->GetUri();
        // Matching between the neighbouring parameter names proves the encoded keyword fills
        // exactly its own slot.
        EXPECT_NE(std::string::npos, uri.find(std::string("&keywords=") + c.inQuery + "&geoLocation="));
    }
}

// Parameter names of a query, in order.
std::vector<std::string> ParameterNames(const std::string& target)
{
    std::vector<std::string> names;
    // Takes everything after the first '?', splits it on '&' and keeps each name up to its '='.
    // With no '?', find returns npos and npos + 1 wraps to 0, so the whole text is read.
    std::istringstream query(target.substr(target.find('?') + 1));
    std::string parameter;
    while (std::getline(query, parameter, '&')) {
        names.push_back(parameter.substr(0, parameter.find('=')));
    }
    return names;
}

TEST_F(QEXHttpEngineTest, HostileValuesCannotAddOrReplaceParameters)
{
    // The value carries '&', '=' and '#', which would start new parameters or a fragment if
    // written raw.
    const std::string hostile = "x&clientName=evil&a=sdkconfigxml#";
    m_engine->SendClickNotification(hostile, hostile, hostile, 1, hostile, hostile, hostile, hostile, hostile, hostile,
                                    hostile, m_server->GetAddress(), hostile, 1.0, 2.0);
    ASSERT_TRUE(RunToEnd());
    // An ordinary notification with the same call shape, whose parameter names serve as the
    // reference.
    m_engine->SendClickNotification("enduseractions", "1", "2", 1, "42", "7", STAMP, "MAP", SERIAL, CLIENT, PASSWORD,
                                    m_server->GetAddress(), PARTNER, 1.0, 2.0);
    // Both requests must have reached the server before their targets are compared.
    ASSERT_TRUE(RunUntil([this] { return m_server->GetRequests().size() == 2; }));

    const std::vector<TavroTest::ReceivedRequest>& requests = m_server->GetRequests();
    // The hostile request must show the same parameter names, in the same order, as the ordinary
    // one, so no value added or replaced a parameter.
    EXPECT_EQ(ParameterNames(requests[1].target), ParameterNames(requests[0].target));
    EXPECT_EQ(std::string::npos, requests[0].target.find("evil&")) << requests[0].target;
}

TEST_F(QEXHttpEngineTest, TheFirstSendInitialisesTheConnectionAndOnlyASessionFailureMakesItDoSoAgain)
{
    TestHttpServer other;
    AnswerEmpty(other);
    const std::string otherAddress = other.GetAddress();
    EXPECT_FALSE(m_engine->IsConnectionReady());

    SendAd("first", m_server->GetAddress());
    EXPECT_TRUE(m_engine->IsConnectionReady());
    // The session's host is the first server's address with "/openls" appended.
    EXPECT_EQ(m_server->GetAddress() + "/openls", HostAddress(*m_engine));
    ASSERT_TRUE(RunToEnd());

    // A later address does not reach the session: it was given once.
    m_engine->events.clear();
    // The URL names the other server, which does receive the request, but the session keeps the
    // host it was first given.
    SendAd("second", otherAddress);
    EXPECT_EQ(m_server->GetAddress() + "/openls", HostAddress(*m_engine));
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(1u, other.GetRequests().size()) << "the URL still names its own server";

    m_engine->events.clear();
    // Makes the next submit fail with an invalid-session result; the faults are reset right after
    // the send so later sends run normally.
    VunaDevice::Network::Faults().submit = E_INVALID_SESSION;
    SendAd("third", otherAddress);
    VunaDevice::Network::ResetFaults();
    // The failure is reported inside the send, before the loop runs, and the session is discarded.
    EXPECT_EQ(Events{"failed: Invalid session handle."}, m_engine->events);
    EXPECT_FALSE(m_engine->IsConnectionReady());
    EXPECT_EQ(nullptr, m_engine->GetConnection().GetSession());
    // Unlike completion and ordinary failures, a session failure leaves the transaction held by
    // the engine.
    EXPECT_TRUE(m_engine->GetCurrentTransaction()) << "kept after a session failure";

    m_engine->events.clear();
    SendAd("fourth", otherAddress);
    // The first send after a session failure initialises the connection again, now with the
    // address that send is given.
    EXPECT_TRUE(m_engine->IsConnectionReady());
    EXPECT_EQ(otherAddress + "/openls", HostAddress(*m_engine));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ((Events{"data: ", "completed"}), m_engine->events);
}

TEST_F(QEXHttpEngineTest, CompletionAndOrdinaryFailuresReleaseTheCurrentTransaction)
{
    const struct {
        const char* name;
        result submitFault;
        Events expected;
    } cases[] = {
        {"completed", E_SUCCESS, {"data: ", "completed"}},
        {"failed", E_NO_RESPONSE, {"failed: There was no response."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine->events.clear();
        // A submit fault gives one failure and no data. E_SUCCESS lets the request run normally.
        VunaDevice::Network::Faults().submit = c.submitFault;
        SendAd(KEYWORD, m_server->GetAddress());
        VunaDevice::Network::ResetFaults();
        WeakPtrBase watch;
        // A weak reference to the transaction shows whether it was destroyed, not merely released
        // by the engine.
        watch.InitWeak(m_engine->GetCurrentTransaction().get());
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(c.expected, m_engine->events);
        EXPECT_FALSE(m_engine->GetCurrentTransaction());
        EXPECT_EQ(nullptr, watch.Get()) << "the engine held the only reference";
        EXPECT_TRUE(m_engine->IsConnectionReady());
    }
}

TEST_F(QEXHttpEngineTest, AReplacedRunningTransactionReportsNothing)
{
    std::vector<std::shared_ptr<ServerConnection>> held;
    // The handler keeps each connection alive without answering, so requests stay open until the
    // test calls Respond.
    m_server->SetHandler([&held](ServerConnection& connection, const ReceivedRequest&) {
        held.push_back(connection.shared_from_this());
    });
    SendAd("slow", m_server->GetAddress());
    WeakPtrBase slow;
    slow.InitWeak(m_engine->GetCurrentTransaction().get());
    ASSERT_TRUE(RunUntil([&held] { return held.size() == 1; }));

    SendAd("fresh", m_server->GetAddress());
    // The second send destroys the first transaction at once, while its request is still
    // unanswered on the server.
    EXPECT_EQ(nullptr, slow.Get()) << "dropped by the send that replaced it";
    ASSERT_TRUE(RunUntil([&held] { return held.size() == 2; }));
    held[0]->Respond(200, "slow answer");
    held[1]->Respond(200, "fresh answer");

    ASSERT_TRUE(RunToEnd());
    // Waits until the first connection was either closed by the client or written to, so the slow
    // answer had its chance to arrive before the events are checked.
    ASSERT_TRUE(RunUntil([&held] { return held[0]->IsPeerClosed() || held[0]->GetBytesWritten() > 0; }));
    TavroTest::DrainEventLoop();
    // Only the replacement's answer and completion are reported.
    EXPECT_EQ((Events{"data: fresh answer", "completed"}), m_engine->events);
}

TEST_F(QEXHttpEngineTest, DestroyingTheEngineWhileARequestRunsIsSafe)
{
    std::vector<std::shared_ptr<ServerConnection>> held;
    m_server->SetHandler([&held](ServerConnection& connection, const ReceivedRequest&) {
        held.push_back(connection.shared_from_this());
    });
    SendAd(KEYWORD, m_server->GetAddress());
    ASSERT_TRUE(RunUntil([&held] { return held.size() == 1; }));

    // Destroying the engine must close the running request's connection; the answer sent
    // afterwards then reaches no one.
    m_engine.reset();
    ASSERT_TRUE(RunUntil([&held] { return held[0]->IsPeerClosed(); }));
    held[0]->Respond(200, "nobody listens");
    TavroTest::DrainEventLoop();
}

// An engine whose owner drops it while it hears from its transaction, as a
// service released during an answer would. To see whether anything is still
// sent its way afterwards, a stand-in of the same type takes its place.
class DroppedEngine : public QEXHttpEngine {
public:
    // m_pEvents points into the test, so the original object and the one rebuilt in its place
    // write to the same list.
    explicit DroppedEngine(Events* pEvents, bool standIn = false) : m_pEvents(pEvents), m_standIn(standIn) {}

    void TransactionDataReceived(Transaction*, const std::string&) override
    {
        m_pEvents->push_back(m_standIn ? "data after the drop" : "data");
        if (!m_standIn) {
            Events* pEvents = m_pEvents;
            void* self = this;
            // Ends its own lifetime inside the notification and constructs a new DroppedEngine
            // with m_standIn set in the same storage. Any later call to this address is logged
            // with "after the drop".
            this->~DroppedEngine();
            new (self) DroppedEngine(pEvents, true);
        }
    }
    void TransactionCompleted(Transaction*) override
    {
        m_pEvents->push_back(m_standIn ? "completed after the drop" : "completed");
    }
    void TransactionFailed(Transaction*, const std::string&) override
    {
        m_pEvents->push_back(m_standIn ? "failed after the drop" : "failed");
    }

private:
    Events* m_pEvents;
    bool m_standIn;
};

TEST_F(QEXHttpEngineTest, NothingReachesAnEngineDroppedDuringANotification)
{
    Events events;
    // Storage of the engine's size and alignment owned by the test, so the object rebuilt in place
    // inside the notification is still there for the final destructor call.
    alignas(DroppedEngine) unsigned char storage[sizeof(DroppedEngine)];
    DroppedEngine* pEngine = new (storage) DroppedEngine(&events);
    pEngine->SendAdRequestHighRes(KEYWORD, 40.5, -75.25, PARTNER, SERIAL, CHECKIN, CLIENT, PASSWORD,
                                  m_server->GetAddress());

    ASSERT_TRUE(RunUntil([&events] { return !events.empty(); }));
    TavroTest::DrainEventLoop();
    // Only the first data notification: neither completion nor failure reached the object after it
    // dropped itself.
    EXPECT_EQ(Events{"data"}, events);
    // std::launder is needed because placement new replaced the object in the storage; the
    // explicit call destroys the object now living there.
    std::launder(reinterpret_cast<DroppedEngine*>(storage))->~DroppedEngine();
}

struct MisbehaviourCase {
    const char* name;
    TestHttpServer::Handler handler;
    std::function<void()> configure;
    int advanceMs;  // virtual time moved once the server has had its say
    Events expected;
};

TEST_F(QEXHttpEngineTest, MisbehavingServersEndInTheRightFailure)
{
    // The platform's response timeout; the stalling cases move the virtual clock one millisecond
    // past it.
    const int timeoutMs = VunaDevice::HttpSettings().responseTimeoutMs;
    const MisbehaviourCase cases[] = {
        {"never answers",
         [](ServerConnection&, const ReceivedRequest&) {},
         [] {},
         timeoutMs + 1,
         {"failed: There was no response."}},
        {"stalls in the body",
         [](ServerConnection& connection, const ReceivedRequest&) {
             connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst ten.");
         },
         [] {},
         timeoutMs + 1,
         {"failed: There was no response."}},
        {"resets in the body",
         [](ServerConnection& connection, const ReceivedRequest&) {
             connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst ten.");
             connection.Reset();
         },
         [] {},
         0,
         {"failed: The network connection has been reset."}},
        {"sends more than the cap",
         [](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(200, std::string(4096, 'x')); },
         [] { VunaDevice::Network::Settings().maxBodyBytes = 1024; },
         0,
         {"failed: Insufficient memory."}},
        {"answers 500",
         [](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(500, "trouble"); },
         [] {},
         0,
         {"data: trouble", "completed"}},
    };
    for (const MisbehaviourCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine->events.clear();
        // Settings are reset before each case so that a lowered cap does not carry into the next
        // one.
        VunaDevice::Network::ResetSettings();
        c.configure();
        std::vector<std::shared_ptr<ServerConnection>> seen;
        m_server->SetHandler([&seen, &c](ServerConnection& connection, const ReceivedRequest& request) {
            seen.push_back(connection.shared_from_this());
            c.handler(connection, request);
        });

        SendAd(KEYWORD, m_server->GetAddress());
        WeakPtrBase watch;
        watch.InitWeak(m_engine->GetCurrentTransaction().get());
        // Stalling cases first let the server act and drain the loop, confirm nothing has ended,
        // and only then move virtual time past the timeout.
        if (c.advanceMs > 0) {
            ASSERT_TRUE(RunUntil([&seen] { return !seen.empty(); }));
            TavroTest::DrainEventLoop();
            EXPECT_TRUE(m_engine->events.empty()) << "nothing ends before its time";
            DeviceClock::Advance(c.advanceMs);
        }
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(c.expected, m_engine->events);
        EXPECT_FALSE(m_engine->GetCurrentTransaction());
        EXPECT_EQ(nullptr, watch.Get());
        // The handler holds c and seen by reference; clearing it stops the server from calling
        // into them after this iteration ends.
        m_server->SetHandler(TestHttpServer::Handler());
    }
}

TEST_F(QEXHttpEngineTest, AServerThatIsGoneIsUnreachable)
{
    std::string address;
    {
        // The server is destroyed at the end of this block, so its address names a port with no
        // listener.
        TestHttpServer gone;
        address = gone.GetAddress();
    }
    SendAd(KEYWORD, address);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Events{"failed: The network cannot be reached from this host at this time."}, m_engine->events);
    EXPECT_FALSE(m_engine->GetCurrentTransaction());
}

TEST_F(QEXHttpEngineTest, ThePasswordNeverReachesTheLog)
{
    const std::string password = "Pa$$&w0rd";
    const std::string encoded = "Pa%24%24%26w0rd";
    VunaDevice::LogCapture capture;  // sees debug entries too

    m_engine->SendConfigurationRequest(CLIENT, password, m_server->GetAddress(), PARTNER);
    ASSERT_TRUE(RunToEnd());
    // The second request is failed at submit so that the failure path is logged too; the password
    // goes into both requests.
    VunaDevice::Network::Faults().submit = E_NO_RESPONSE;
    m_engine->SendAdRequestLowRes(KEYWORD, 1.0, 2.0, PARTNER, SERIAL, CHECKIN, CLIENT, password,
                                  m_server->GetAddress());
    VunaDevice::Network::ResetFaults();

    // The server saw the password percent-encoded, so the log check below covers both the raw and
    // the encoded form.
    EXPECT_NE(std::string::npos, m_server->GetRequests().back().target.find("&clientPassword=" + encoded + "&"));
    ASSERT_FALSE(capture.Entries().empty());
    for (const VunaDevice::LogEntry& entry : capture.Entries()) {
        EXPECT_EQ(std::string::npos, entry.message.find(password)) << entry.message;
        EXPECT_EQ(std::string::npos, entry.message.find(encoded)) << entry.message;
    }
    // Takes the password back off the log's list of secrets once the checks are done.
    Osp::Base::Log::RemoveSecret(password);
}

TEST_F(QEXHttpEngineTest, TestUrlsFollowTheRequestLayouts)
{
    // Formatting the high-resolution layout with the test values must give the test ad URI
    // exactly, and HOST_AD_URI must be the same layout text.
    const std::string ad =
        boost::str(boost::format(HOST_AD_URI_HIGH_RES) % "http://127.0.0.1:8080" % "coffee" % 40.5 % -75.25 %
                   "tavrotest" % "000000000000000" % "endusercheckin" % "testclient" % "testpass");
    EXPECT_EQ(ad, HOST_TEST_AD_URI);
    EXPECT_STREQ(HOST_AD_URI_HIGH_RES, HOST_AD_URI);

    const std::string click =
        boost::str(boost::format(HOST_CLICK_URI) % "http://127.0.0.1:8080" % "enduseractions" % "-75.250000" %
                   "40.500000" % 1 % "1001" % "2001" % "2011.04.03.17.08.52" % "IMPRESSION" % "000000000000000" %
                   "testclient" % "testpass" % "tavrotest" % 0.0 % 0.0);
    // The test click URI stops before the lat_req/lon_req pair, so only the formatted text up to
    // "&lat_req=" is compared.
    EXPECT_EQ(click.substr(0, click.find("&lat_req=")), HOST_TEST_CLICK_URI);
}

}  // namespace
