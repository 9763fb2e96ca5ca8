/*
 * Drives the HTTP client against a local test server and checks what the listener hears: the
 * request on the wire, the framing of answers, connection reuse and retry, host routes, time
 * limits, size caps, answers that are not HTTP, and transactions stopped early. Each test starts a
 * server, gets a session through Start, Fetch or NewSession, and runs the event loop until the
 * listener reports Completed or Aborted. Time limits are checked on the virtual clock: a test
 * waits until HasDeadlineIn shows the expected step armed, then ExpectAbortWhenTheLimitPasses
 * moves time across the limit. Cases that need fresh connection state start a new server inside
 * the loop and drop the transaction and session at the end of each pass.
 */
#include "vuna/net/HttpTransaction.h"

#include <memory>
#include <string>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/DeviceLog.h"
#include "vuna/device/Network.h"

using namespace Osp::Net::Http;
using Osp::Base::Runtime::EventLoop;
using VunaDevice::DeviceClock;

namespace VunaTest { namespace {

// Head of a chunked answer; Chunk frames each piece that follows it.
const std::string CHUNKED_HEAD = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string Chunk(const std::string& bytes)
{
    char size[16];
    // %zx prints a size_t in lowercase hex, the form chunk sizes use.
    std::snprintf(size, sizeof(size), "%zx", bytes.size());
    return std::string(size) + "\r\n" + bytes + "\r\n";
}

class HttpTransactionTest : public HttpClientTest {
protected:
    void TearDown() override
    {
        // The session and its connections go before the base TearDown destroys the server and
        // drains the loop.
        m_session.reset();
        HttpClientTest::TearDown();
    }

    // One GET on a new session to the test server.
    std::unique_ptr<HttpTransaction> Start(const std::string& path, RecordingListener& listener)
    {
        // Needs a started server; each call replaces m_session, which destroys the session before
        // it.
        m_session = NewSession(m_server->Url("/"));
        return Submit(*m_session, m_server->Url(path), listener);
    }

    // The same, run until it ends.
    std::unique_ptr<HttpTransaction> Fetch(const std::string& path, RecordingListener& listener)
    {
        std::unique_ptr<HttpTransaction> transaction = Start(path, listener);
        // EXPECT rather than ASSERT, so a transaction that never ends still comes back for the
        // caller's own checks.
        EXPECT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));
        return transaction;
    }

    // A time limit of limitMs that runs from now: one millisecond short of
    // it the transaction goes on; when it passes, the transaction aborts
    // with expected and nothing else.
    void ExpectAbortWhenTheLimitPasses(RecordingListener& listener, int limitMs, result expected,
                                       const std::string& context = std::string())
    {
        // The caller must already have seen the deadline armed exactly limitMs ahead: with 7000,
        // the clock moves 6999 and nothing may end, then the last millisecond crosses the
        // deadline.
        DeviceClock::Advance(limitMs - 1);
        DrainEventLoop();
        EXPECT_FALSE(listener.IsFinished()) << context;
        DeviceClock::Advance(1);
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << context;
        EXPECT_EQ(HttpEventKind::Aborted, listener.LastKind()) << context;
        EXPECT_EQ(expected, listener.AbortResult()) << context;
    }

    std::unique_ptr<HttpSession> m_session;
};

TEST_F(HttpTransactionTest, CompletesWithContentLengthBody)
{
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection& c, const ReceivedRequest&) {
        c.Send(TestHttpServer::Response(200, "hello", "X-Answer: 42\r\n"));
    });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Fetch("/a/b?c=d", listener);

    // The five-byte body comes in a single Read, whose value is the bytes available.
    ASSERT_EQ((std::vector<HttpEventKind>{HttpEventKind::Header, HttpEventKind::Read, HttpEventKind::Completed}),
              listener.Kinds());
    EXPECT_EQ("hello", listener.body);
    EXPECT_EQ(5, listener.events[1].value);
    // Status code and status text are both kept from the status line.
    EXPECT_EQ(200, transaction->GetResponse()->GetHttpStatusCode());
    EXPECT_EQ("OK", transaction->GetResponse()->GetStatusText());
    Osp::Base::String answer;
    // Asked for in lower case, the field still matches X-Answer as sent.
    EXPECT_EQ(E_SUCCESS, transaction->GetResponse()->GetHeader()->GetFieldValue(L"x-answer", answer));
    EXPECT_EQ(Osp::Base::String(L"42"), answer);

    ASSERT_EQ(1u, server.GetRequests().size());
    const ReceivedRequest& request = server.GetRequests()[0];
    EXPECT_EQ("GET", request.method);
    EXPECT_EQ("/a/b?c=d", request.target);
    // Host carries the port as well as the address.
    EXPECT_EQ("127.0.0.1:" + std::to_string(server.GetPort()), request.Field("Host"));
    EXPECT_EQ("Vuna/1.0", request.Field("User-Agent"));
    // A GET with no body sends no Content-Length.
    EXPECT_EQ(0, request.CountFields("Content-Length"));
}

TEST_F(HttpTransactionTest, AddressBecomesTargetWithoutFragment)
{
    // Each suffix is added to the server's base URL; an empty path goes out as / and a fragment
    // never leaves the client.
    const struct {
        const char* suffix;
        const char* target;
    } cases[] = {
        {"", "/"}, {"/", "/"}, {"?q=1", "/?q=1"}, {"/p/q?x=%20y&z", "/p/q?x=%20y&z"}, {"/page#section", "/page"},
    };
    TestHttpServer& server = StartServer();
    // One session serves every case, one after another.
    m_session = NewSession(server.Url("/"));
    for (const auto& c : cases) {
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url(c.suffix), listener);
        ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); })) << c.suffix;
        // The target is the path and query as sent, checked on the latest request.
        EXPECT_EQ(c.target, server.GetRequests().back().target) << c.suffix;
    }
}

TEST_F(HttpTransactionTest, RequestCarriesFieldsAndExactBody)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction(m_session->OpenTransactionN());
    ASSERT_TRUE(transaction);
    HttpRequest* request = transaction->GetRequest();
    ASSERT_EQ(E_SUCCESS, request->SetUri(Osp::Base::String(server.Url("/post").c_str())));
    ASSERT_EQ(E_SUCCESS, request->SetMethod(NET_HTTP_METHOD_POST));
    ASSERT_EQ(E_SUCCESS, request->GetHeader()->AddField(L"X-Token", L"abc"));
    ASSERT_EQ(E_SUCCESS, request->GetHeader()->AddField(L"User-Agent", L"Custom/2"));
    // The framing is the client's: a length given by the caller is not sent.
    ASSERT_EQ(E_SUCCESS, request->GetHeader()->AddField(L"Content-Length", L"999"));
    // Four bytes including a NUL and 0xff; the length is given because the literal holds a NUL.
    const std::string body("a\0b\xff", 4);
    Osp::Base::ByteBuffer bytes;
    ASSERT_EQ(E_SUCCESS, bytes.Construct(static_cast<int>(body.size())));
    ASSERT_EQ(E_SUCCESS, bytes.SetArray(reinterpret_cast<const byte*>(body.data()), 0, static_cast<int>(body.size())));
    // Flip after SetArray, so the four bytes just written become the buffer's readable content.
    bytes.Flip();
    ASSERT_EQ(E_SUCCESS, request->WriteBody(bytes));
    ASSERT_EQ(E_SUCCESS, transaction->AddHttpTransactionListener(listener));
    ASSERT_EQ(E_SUCCESS, transaction->Submit());
    ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));

    ASSERT_EQ(1u, server.GetRequests().size());
    const ReceivedRequest& received = server.GetRequests()[0];
    EXPECT_EQ("POST", received.method);
    EXPECT_EQ(body, received.body);
    // The caller's 999 is replaced by the real length, 4, and the field is sent once.
    EXPECT_EQ("4", received.Field("Content-Length"));
    EXPECT_EQ(1, received.CountFields("Content-Length"));
    EXPECT_EQ("abc", received.Field("X-Token"));
    // A caller's User-Agent takes the place of the client's default instead of adding a second
    // one.
    EXPECT_EQ("Custom/2", received.Field("User-Agent"));
    EXPECT_EQ(1, received.CountFields("User-Agent"));
}

TEST_F(HttpTransactionTest, EveryMethodGoesOutByName)
{
    const struct {
        NetHttpMethod method;
        const char* name;
    } cases[] = {
        {NET_HTTP_METHOD_GET, "GET"},       {NET_HTTP_METHOD_OPTIONS, "OPTIONS"}, {NET_HTTP_METHOD_HEAD, "HEAD"},
        {NET_HTTP_METHOD_DELETE, "DELETE"}, {NET_HTTP_METHOD_TRACE, "TRACE"},     {NET_HTTP_METHOD_POST, "POST"},
        {NET_HTTP_METHOD_PUT, "PUT"},
    };
    TestHttpServer& server = StartServer();
    // The answer to HEAD announces a body it does not carry.
    server.SetHandler([](ServerConnection& c, const ReceivedRequest& request) {
        // A client that waited for the 5 announced bytes would never finish the HEAD case.
        c.Send(request.method == "HEAD" ? "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"
                                        : TestHttpServer::Response(200, "hello"));
    });
    m_session = NewSession(server.Url("/"));
    for (const auto& c : cases) {
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/m"), listener, c.method);
        ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); })) << c.name;
        EXPECT_EQ(c.name, server.GetRequests().back().method);
        // No method may end in an abort.
        EXPECT_EQ(E_SUCCESS, listener.AbortResult()) << c.name;
        EXPECT_EQ(c.method == NET_HTTP_METHOD_HEAD ? "" : "hello", listener.body) << c.name;
    }
    // All of them, HEAD included, left the connection in a state to be reused.
    EXPECT_EQ(1, server.GetAcceptedCount());
}

TEST_F(HttpTransactionTest, ChunkedBodyArrivesOneEventPerChunk)
{
    // The pieces hold NULs and one is a single NUL byte, so lengths must come from the chunk
    // sizes, not from the content.
    const std::vector<std::string> chunks = {std::string("a\0b", 3), "hello", std::string(1, '\0')};
    TestHttpServer& server = StartServer();
    server.SetHandler([&chunks](ServerConnection& c, const ReceivedRequest&) {
        std::string answer = CHUNKED_HEAD;
        for (const std::string& chunk : chunks) {
            answer += Chunk(chunk);
        }
        // The zero-size chunk and the empty line end the body.
        c.Send(answer + "0\r\n\r\n");
    });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Fetch("/chunks", listener);

    EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Header, HttpEventKind::Read, HttpEventKind::Read,
                                          HttpEventKind::Read, HttpEventKind::Completed}),
              listener.Kinds());
    // pieces equal to chunks means one Read per chunk, carrying exactly that chunk's bytes.
    EXPECT_EQ(chunks, listener.pieces);
    // body is the chunks joined: nine bytes, NULs included.
    EXPECT_EQ(std::string("a\0bhello\0", 9), listener.body);
}

TEST_F(HttpTransactionTest, BodyUntilCloseIsCompleteAtClose)
{
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection& c, const ReceivedRequest&) {
        // Neither a length nor chunks: the body is whatever arrives until the server closes.
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end");
        c.Close();
    });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
    // The close ends the body with Completed, not with an abort.
    EXPECT_EQ(HttpEventKind::Completed, listener.LastKind());
    EXPECT_EQ("until the end", listener.body);
}

TEST_F(HttpTransactionTest, ErrorStatusIsDeliveredAsCompletedWithItsBody)
{
    const struct {
        int status;
        bool authRequired;
    } cases[] = {{500, false}, {404, false}, {401, true}, {302, false}};
    TestHttpServer& server = StartServer();
    int status = 0;
    // The handler reads status by reference, and status is set before each Submit.
    server.SetHandler([&status](ServerConnection& c, const ReceivedRequest&) {
        c.Send(TestHttpServer::Response(status, "body of " + std::to_string(status)));
    });
    m_session = NewSession(server.Url("/"));
    for (const auto& c : cases) {
        status = c.status;
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), listener);
        ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); })) << c.status;
        EXPECT_EQ(HttpEventKind::Completed, listener.LastKind()) << c.status;
        EXPECT_EQ(c.status, listener.status);
        EXPECT_EQ(c.authRequired, listener.authRequired) << c.status;
        EXPECT_EQ("body of " + std::to_string(c.status), listener.body);
    }
}

TEST_F(HttpTransactionTest, SequentialTransactionsShareOneConnection)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    for (int i = 0; i < 3; ++i) {
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/n"), listener);
        ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));
        // ok is what the default handler answers.
        EXPECT_EQ("ok", listener.body);
    }
    EXPECT_EQ(3u, server.GetRequests().size());
    // Three requests one after another on a single accepted connection.
    EXPECT_EQ(1, server.GetAcceptedCount());
}

TEST_F(HttpTransactionTest, BusyConnectionMakesTheNextTransactionOpenAnother)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    RecordingListener first;
    RecordingListener second;
    std::unique_ptr<HttpTransaction> a = Submit(*m_session, server.Url("/1"), first);
    // Both are submitted before either is answered, so the first connection is busy when the
    // second needs one.
    std::unique_ptr<HttpTransaction> b = Submit(*m_session, server.Url("/2"), second);
    ASSERT_TRUE(RunUntil([&] { return first.IsFinished() && second.IsFinished(); }));
    EXPECT_EQ(2, server.GetAcceptedCount());

    RecordingListener third;
    std::unique_ptr<HttpTransaction> c = Submit(*m_session, server.Url("/3"), third);
    ASSERT_TRUE(RunUntil([&] { return third.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Completed, third.LastKind());
    // The third finds one of the two idle connections and opens no new one.
    EXPECT_EQ(2, server.GetAcceptedCount());
}

TEST_F(HttpTransactionTest, ConnectionTheServerClosesIsNotReused)
{
    const char* cases[] = {"Connection: close\r\n", ""};
    for (const char* extra : cases) {
        // Each pass starts a new server, so the accepted count starts again at 0.
        TestHttpServer& server = StartServer();
        // Without the field the server still closes right after answering.
        server.SetHandler([extra](ServerConnection& c, const ReceivedRequest&) {
            c.Send(TestHttpServer::Response(200, "ok", extra));
            c.Close();
        });
        m_session = NewSession(server.Url("/"));
        RecordingListener first;
        std::unique_ptr<HttpTransaction> a = Submit(*m_session, server.Url("/"), first);
        ASSERT_TRUE(RunUntil([&] { return first.IsFinished(); }));
        RecordingListener second;
        std::unique_ptr<HttpTransaction> b = Submit(*m_session, server.Url("/"), second);
        ASSERT_TRUE(RunUntil([&] { return second.IsFinished(); }));
        EXPECT_EQ(HttpEventKind::Completed, second.LastKind()) << extra;
        EXPECT_EQ(2, server.GetAcceptedCount()) << extra;
        if (std::string(extra).empty()) {
            // Whether the client saw the close before reusing or only after
            // sending (and then sent again) depends on timing.
            EXPECT_LE(2u, server.GetRequests().size());
        } else {
            EXPECT_EQ(2u, server.GetRequests().size()) << "a connection the server announced closing was reused";
        }
        // The transactions and the session go before the next pass replaces the server.
        a.reset();
        b.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, KeptConnectionClosedBeforeTheAnswerIsRetriedOnceOnANewOne)
{
    TestHttpServer& server = StartServer();
    // The first connection answers once, then drops the next request unanswered.
    server.SetHandler([&server](ServerConnection& c, const ReceivedRequest& request) {
        // The handler runs after the request is recorded, so a size of 2 means the second request;
        // it is dropped only on connection 0, so the retry on connection 1 gets an answer.
        const bool dropIt = request.connection == 0 && server.GetRequests().size() == 2;
        if (dropIt) {
            c.Close();
        } else {
            c.Send(TestHttpServer::Response(200, "answer " + std::to_string(request.connection)));
        }
    });
    m_session = NewSession(server.Url("/"));
    RecordingListener first;
    std::unique_ptr<HttpTransaction> a = Submit(*m_session, server.Url("/"), first);
    ASSERT_TRUE(RunUntil([&] { return first.IsFinished(); }));
    RecordingListener second;
    std::unique_ptr<HttpTransaction> b = Submit(*m_session, server.Url("/"), second);
    ASSERT_TRUE(RunUntil([&] { return second.IsFinished(); }));

    EXPECT_EQ(HttpEventKind::Completed, second.LastKind());
    // The retry's answer names connection 1.
    EXPECT_EQ("answer 1", second.body);
    // Three requests, the first, the dropped one and its retry, over two connections.
    EXPECT_EQ(3u, server.GetRequests().size());
    EXPECT_EQ(2, server.GetAcceptedCount());
}

TEST_F(HttpTransactionTest, NewConnectionClosedBeforeTheAnswerIsNotRetried)
{
    TestHttpServer& server = StartServer();
    // Every connection is closed unanswered.
    server.SetHandler([](ServerConnection& c, const ReceivedRequest&) { c.Close(); });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
    EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Aborted}), listener.Kinds());
    EXPECT_EQ(E_CONNECTION_RESET, listener.AbortResult());
    // A connection opened for this very request is not retried: one accept, one request, and the
    // reset result.
    EXPECT_EQ(1, server.GetAcceptedCount());
    EXPECT_EQ(1u, server.GetRequests().size());
}

TEST_F(HttpTransactionTest, ConnectionLostBeforeTheResponseEndsAborts)
{
    // RESET and CLOSE differ in how the server ends the connection; in the AFTER_PIECE cases the
    // test ends it once the first piece has arrived, in the others the server's handlers do.
    enum Then { RESET_AFTER_PIECE, CLOSE_AFTER_PIECE, RESET_AT_ONCE, RESET_ON_ACCEPT };
    const struct {
        const char* name;
        std::string sent;
        Then then;
    } cases[] = {
        {"reset mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part", RESET_AFTER_PIECE},
        {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part", CLOSE_AFTER_PIECE},
        {"closed mid-chunk", CHUNKED_HEAD + Chunk("first part") + "20\r\nhalf", CLOSE_AFTER_PIECE},
        {"reset instead of an answer", "", RESET_AT_ONCE},
        {"reset on accept", "", RESET_ON_ACCEPT},
    };
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        if (c.then == RESET_ON_ACCEPT) {
            server.SetAcceptHandler([](ServerConnection& connection) { connection.Reset(); });
        }
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(c.sent);
            if (c.then == RESET_AT_ONCE) {
                connection.Reset();
            }
        });
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Start("/", listener);
        if (c.then == RESET_AFTER_PIECE || c.then == CLOSE_AFTER_PIECE) {
            // Waiting for either a Read or the end keeps the loop bounded if the transaction ends
            // early; ending early then fails the next check.
            ASSERT_TRUE(RunUntil([&] { return listener.Count(HttpEventKind::Read) == 1 || listener.IsFinished(); }))
                << c.name;
            ASSERT_FALSE(listener.IsFinished()) << c.name;
            EXPECT_EQ("first part", listener.body) << c.name;
            if (c.then == RESET_AFTER_PIECE) {
                // Connection 0 is the only one, since each pass has its own server.
                server.GetConnection(0).Reset();
            } else {
                server.GetConnection(0).Close();
            }
        }
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << c.name;
        EXPECT_EQ(HttpEventKind::Aborted, listener.LastKind()) << c.name;
        // A reset and a plain close before the end both abort with E_CONNECTION_RESET.
        EXPECT_EQ(E_CONNECTION_RESET, listener.AbortResult()) << c.name;
        transaction.reset();
        m_session.reset();
    }
}

// A refusal keeps the result the library knows (E_HOST_UNREACHABLE, shared
// with an unreachable host), and the log says what happened and where: the
// address connected to, after the device's routes.
TEST_F(HttpTransactionTest, ARefusedConnectionAbortsAsUnreachableAndTheLogNamesTheServerThatRefused)
{
    const std::string port = std::to_string(FreePort());
    // The routed name and the plain address both lead to the same closed port.
    VunaDevice::Network::Settings().hostRoutes["ads.tavro.test"] =
        VunaDevice::HostRoute{"127.0.0.1", static_cast<unsigned short>(std::stoi(port))};
    // Without a port in the URL, the log names port 80 for the routed name; in both cases it names
    // the routed address that refused.
    const struct {
        std::string url;
        std::string logged;
    } cases[] = {
        {"http://127.0.0.1:" + port + "/", "The transaction with http://127.0.0.1:" + port +
                                               " was aborted: the server at 127.0.0.1:" + port +
                                               " refused the connection."},
        {"http://ads.tavro.test/rest",
         "The transaction with http://ads.tavro.test:80 was aborted: the server at 127.0.0.1:" + port +
             " refused the connection."},
    };
    for (const auto& c : cases) {
        VunaDevice::LogCapture log;
        m_session = NewSession(c.url);
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, c.url, listener);
        EXPECT_TRUE(listener.events.empty()) << c.url;  // nothing arrives inside Submit
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << c.url;
        // The abort is the only event, with nothing before it.
        EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Aborted}), listener.Kinds()) << c.url;
        EXPECT_EQ(E_HOST_UNREACHABLE, listener.AbortResult()) << c.url;
        EXPECT_TRUE(log.Has(Osp::Base::LogLevel::Exception, c.logged)) << c.url;
        // The refusal is not logged in the wording for an unreachable host, though the result is
        // the same.
        EXPECT_FALSE(log.Contains("cannot be reached")) << c.url;
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, NameTheDeviceRoutesReachesTheRoutesServerWithTheAppsHostField)
{
    TestHttpServer& server = StartServer();
    server.SetHandler(
        [](ServerConnection& c, const ReceivedRequest&) { c.Send(TestHttpServer::Response(200, "ads")); });
    // The route sends the routed name to this server's port.
    VunaDevice::Network::Settings().hostRoutes["ads.tavro.test"] =
        VunaDevice::HostRoute{"127.0.0.1", static_cast<unsigned short>(server.GetPort())};

    // Whatever port and letter case the app writes, the route's server answers.
    for (const char* url : {"http://ads.tavro.test/rest?a=1", "http://ADS.Tavro.test:8080/rest?a=1"}) {
        m_session = NewSession(url);
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, url, listener);
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << url;
        EXPECT_EQ(HttpEventKind::Completed, listener.LastKind()) << url;
        EXPECT_EQ("ads", listener.body) << url;
        transaction.reset();
        m_session.reset();
    }
    ASSERT_EQ(2u, server.GetRequests().size());
    EXPECT_EQ("ads.tavro.test", server.GetRequests()[0].Field("Host")) << "the request is the app's";
    // The Host field keeps the port the app wrote and comes out in lower case.
    EXPECT_EQ("ads.tavro.test:8080", server.GetRequests()[1].Field("Host"));
    // The target drops scheme, host and port.
    EXPECT_EQ("/rest?a=1", server.GetRequests()[1].target);

    // A name without a route is resolved as usual (localhost from the hosts
    // file); a route to a port where nothing listens fails as that address would.
    const std::string unrouted = "http://localhost:" + std::to_string(server.GetPort()) + "/plain";
    // With the route moved to a free port, the routed request fails while localhost still reaches
    // the server.
    VunaDevice::Network::Settings().hostRoutes["ads.tavro.test"].port = static_cast<unsigned short>(FreePort());
    for (const std::string& url : {unrouted, std::string("http://ads.tavro.test/")}) {
        m_session = NewSession(url);
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, url, listener);
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << url;
        if (url == unrouted) {
            EXPECT_EQ(HttpEventKind::Completed, listener.LastKind());
        } else {
            EXPECT_EQ(HttpEventKind::Aborted, listener.LastKind());
            // A refused route aborts with the same result as a refused address.
            EXPECT_EQ(E_HOST_UNREACHABLE, listener.AbortResult());
        }
        transaction.reset();
        m_session.reset();
    }
    // Of these two requests only the unrouted one reaches the server, making three in all.
    ASSERT_EQ(3u, server.GetRequests().size());
    EXPECT_EQ("/plain", server.GetRequests()[2].target);
}

TEST_F(HttpTransactionTest, SilentServerAbortsWithNoResponseOnceTheLimitPasses)
{
    const struct {
        const char* name;
        std::string sent;
        // readsBefore is how many Read events come before the stall.
        int readsBefore;
    } cases[] = {
        {"no head", "", 0},
        {"stalled body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nsome", 1},
        {"stalled chunks", CHUNKED_HEAD + Chunk("some"), 1},
    };
    const int limit = 7000;
    VunaDevice::Network::Settings().responseTimeoutMs = limit;
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) { connection.Send(c.sent); });
        m_session = NewSession(server.Url("/"));
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), listener);
        // Both the count and the armed deadline must hold before time moves, or the limit would be
        // measured from the wrong moment.
        ASSERT_TRUE(RunUntil([&] {
            return listener.Count(HttpEventKind::Read) == c.readsBefore && HasDeadlineIn(limit);
        })) << c.name;

        ExpectAbortWhenTheLimitPasses(listener, limit, E_NO_RESPONSE, c.name);
        // No further Read arrives before the abort.
        EXPECT_EQ(c.readsBefore, listener.Count(HttpEventKind::Read)) << c.name;
        transaction.reset();
        m_session.reset();
    }
}

// The response's limit counts from the last bytes received: a body whose
// pieces keep coming may take longer than the limit as a whole.
TEST_F(HttpTransactionTest, PiecesThatKeepComingKeepTheResponseAlive)
{
    const int limit = 7000;
    VunaDevice::Network::Settings().responseTimeoutMs = limit;
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        // 15 is the 5 bytes sent here plus 5 in each of the two later pieces.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 15\r\n\r\nfirst");
    });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Start("/", listener);
    ASSERT_TRUE(RunUntil([&] { return listener.Count(HttpEventKind::Read) == 1; }));

    // The second piece arrives at 5000 ms and restarts the limit; 6999 ms more reaches 11999 ms,
    // past 7000 from the first piece and 1 ms short of 7000 from the second.
    DeviceClock::Advance(limit - 2000);
    server.GetConnection(0).Send("-next");
    ASSERT_TRUE(RunUntil([&] { return listener.Count(HttpEventKind::Read) == 2; }));
    DeviceClock::Advance(limit - 1);  // past the first piece's limit, within the second's
    DrainEventLoop();
    EXPECT_FALSE(listener.IsFinished());

    server.GetConnection(0).Send("-last");
    ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Completed, listener.LastKind());
    EXPECT_EQ("first-next-last", listener.body);
}

TEST_F(HttpTransactionTest, ResponseStallingAfterAPieceAbortsOnceTheLimitPassesSinceIt)
{
    const int limit = 7000;
    VunaDevice::Network::Settings().responseTimeoutMs = limit;
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nfirst");
    });
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Start("/", listener);
    ASSERT_TRUE(RunUntil([&] { return listener.Count(HttpEventKind::Read) == 1; }));
    // The second piece arrives 3000 ms in, so the abort must wait the full 7000 from it, not 4000
    // more.
    DeviceClock::Advance(3000);
    server.GetConnection(0).Send("-next");
    ASSERT_TRUE(RunUntil([&] { return listener.Count(HttpEventKind::Read) == 2; }));

    ExpectAbortWhenTheLimitPasses(listener, limit, E_NO_RESPONSE);
    // Bytes delivered before the abort stay in the body.
    EXPECT_EQ("first-next", listener.body);
}

// A body of a megabyte, however it is framed, arrives whole and in large
// pieces rather than in thousands of small reads.
TEST_F(HttpTransactionTest, LargeBodiesArriveWholeInLargePieces)
{
    std::string body;
    // Varied byte values over 1 MiB, so a lost or misplaced piece shows up as a mismatch.
    for (int i = 0; body.size() < (1u << 20); ++i) {
        body += static_cast<char>((i * 131 + i / 977) & 0xFF);
    }
    std::string chunked = CHUNKED_HEAD;
    // 1 MiB in 32 KiB chunks makes 32 chunks, and the chunk case allows two reads each, 64.
    const std::size_t chunkBytes = 32 * 1024;
    for (std::size_t at = 0; at < body.size(); at += chunkBytes) {
        chunked += Chunk(body.substr(at, chunkBytes));
    }
    const struct {
        const char* name;
        std::string sent;
        bool close;
        // A mostReads of 64 for the other cases allows pieces that average 16 KiB.
        int mostReads;
    } cases[] = {
        {"announced length", TestHttpServer::Response(200, body), false, 64},
        {"chunks", chunked + "0\r\n\r\n", false, static_cast<int>(body.size() / chunkBytes) * 2},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, true, 64},
    };
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(c.sent);
            if (c.close) {
                connection.Close();
            }
        });
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
        EXPECT_EQ(HttpEventKind::Completed, listener.LastKind()) << c.name;
        // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing a megabyte; the size is
        // printed instead.
        EXPECT_TRUE(listener.body == body) << c.name << ": " << listener.body.size() << " bytes";
        EXPECT_LE(listener.Count(HttpEventKind::Read), c.mostReads) << c.name;
        for (const std::string& piece : listener.pieces) {
            // No piece may go over 64 KiB.
            EXPECT_LE(piece.size(), 64u * 1024) << c.name;
        }
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, ConnectThatNeverCompletesTimesOut)
{
    // A listener that never accepts, with its queue already full: the
    // kernel drops further connection attempts, so the client's connect hangs.
    TestServerOptions options;
    options.accept = false;
    options.backlog = 0;
    TestHttpServer& server = StartServer(options);
    boost::asio::ip::tcp::socket filler(EventLoop::GetContext());
    filler.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"),
                                                  static_cast<unsigned short>(server.GetPort())));
    // The connect limit, 3000, differs from the response limit, 90000, so a deadline 3000 ahead
    // can only be the connect step.
    VunaDevice::Network::Settings().connectTimeoutMs = 3000;
    VunaDevice::Network::Settings().responseTimeoutMs = 90000;
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), listener);
    ASSERT_TRUE(RunUntil([] { return HasDeadlineIn(3000); }));
    // Give a connect that would succeed the chance to do so.
    RunUntil([] { return false; }, 100);
    ASSERT_TRUE(HasDeadlineIn(3000)) << "the connection was made; the test needs a connect that hangs";

    ExpectAbortWhenTheLimitPasses(listener, 3000, E_TIMEOUT);
    // The abort is the only event, since no head ever came.
    EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Aborted}), listener.Kinds());
}

TEST_F(HttpTransactionTest, RequestThatCannotBeWrittenTimesOut)
{
    TestServerOptions options;
    // The server never reads and has a small receive buffer, so the client's writes stall once the
    // buffers fill.
    options.readRequests = false;
    options.receiveBufferBytes = 4096;
    TestHttpServer& server = StartServer(options);
    // The request cap is raised above the 16 MiB body so that the body is accepted.
    VunaDevice::Network::Settings().maxRequestBodyBytes = 32 * 1024 * 1024;
    VunaDevice::Network::Settings().connectTimeoutMs = 90000;
    // Only the send limit is 2000, and the others are far from it, so a deadline 2000 ahead marks
    // the write step.
    VunaDevice::Network::Settings().sendTimeoutMs = 2000;
    VunaDevice::Network::Settings().responseTimeoutMs = 60000;
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction(m_session->OpenTransactionN());
    ASSERT_TRUE(transaction);
    ASSERT_EQ(E_SUCCESS, transaction->GetRequest()->SetUri(Osp::Base::String(server.Url("/upload").c_str())));
    ASSERT_EQ(E_SUCCESS, transaction->GetRequest()->SetMethod(NET_HTTP_METHOD_PUT));
    {
        // More than the socket buffers of both sides can take.
        Osp::Base::ByteBuffer body;
        ASSERT_EQ(E_SUCCESS, body.Construct(16 * 1024 * 1024));
        ASSERT_EQ(E_SUCCESS, transaction->GetRequest()->WriteBody(body));
    }
    ASSERT_EQ(E_SUCCESS, transaction->AddHttpTransactionListener(listener));
    ASSERT_EQ(E_SUCCESS, transaction->Submit());
    // The connection must have been accepted first, so the connect step is over.
    ASSERT_TRUE(RunUntil([&] { return server.GetAcceptedCount() == 1 && HasDeadlineIn(2000); }));
    RunUntil([] { return false; }, 100);
    ASSERT_TRUE(HasDeadlineIn(2000)) << "the whole request was written; the test needs a write that stalls";

    ExpectAbortWhenTheLimitPasses(listener, 2000, E_TIMEOUT);
    EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Aborted}), listener.Kinds());
}

TEST_F(HttpTransactionTest, BodyOverTheCapAborts)
{
    const std::string big(2048, 'x');
    // Against a cap of 1024, each 600-byte chunk fits but together they make 1200; a 70 KiB head
    // aborts with the same result; a body of exactly 1024 completes, so reaching the cap itself is
    // allowed.
    const struct {
        const char* name;
        std::string sent;
        result expected;
    } cases[] = {
        {"announced length", TestHttpServer::Response(200, big), E_OUT_OF_MEMORY},
        {"chunks", CHUNKED_HEAD + Chunk(big.substr(0, 600)) + Chunk(big.substr(0, 600)) + "0\r\n\r\n", E_OUT_OF_MEMORY},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big, E_OUT_OF_MEMORY},
        {"head too large", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'h') + "\r\n\r\n", E_OUT_OF_MEMORY},
        {"exactly the cap", TestHttpServer::Response(200, big.substr(0, 1024)), E_SUCCESS},
    };
    VunaDevice::Network::Settings().maxBodyBytes = 1024;
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(c.sent);
            connection.Close();
        });
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
        EXPECT_EQ(c.expected, listener.AbortResult()) << c.name;
        // Whatever the outcome, the listener never receives more than the cap.
        EXPECT_LE(listener.body.size(), 1024u) << c.name;
        transaction.reset();
        m_session.reset();
    }
}

// The cap holds for bodies far larger than one piece as well.
TEST_F(HttpTransactionTest, BodyOverTheCapAbortsAcrossLargePieces)
{
    const std::size_t cap = 256 * 1024;
    // The body is cap + 40 KiB, 303104 bytes; in 20000-byte chunks the cap of 262144 is crossed
    // inside the fourteenth chunk, since 13 chunks make 260000 and 14 make 280000.
    const std::string big(cap + 40 * 1024, 'x');
    std::string chunked = CHUNKED_HEAD;
    for (std::size_t at = 0; at < big.size(); at += 20000) {
        chunked += Chunk(big.substr(at, 20000));
    }
    const struct {
        const char* name;
        std::string sent;
        result expected;
    } cases[] = {
        {"announced length", TestHttpServer::Response(200, big), E_OUT_OF_MEMORY},
        {"chunks", chunked + "0\r\n\r\n", E_OUT_OF_MEMORY},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big, E_OUT_OF_MEMORY},
        {"exactly the cap", TestHttpServer::Response(200, big.substr(0, cap)), E_SUCCESS},
    };
    VunaDevice::Network::Settings().maxBodyBytes = cap;
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(c.sent);
            connection.Close();
        });
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
        EXPECT_EQ(c.expected, listener.AbortResult()) << c.name;
        EXPECT_LE(listener.body.size(), cap) << c.name;
        if (c.expected == E_SUCCESS) {
            // At exactly the cap, every byte is delivered.
            EXPECT_EQ(cap, listener.body.size()) << c.name;
        }
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, AnswerThatIsNotHttpAbortsWithReadFailure)
{
    const struct {
        const char* name;
        const char* sent;
        // headerFirst marks the one case whose head is valid, so Header is heard before the bad
        // chunk size aborts it.
        bool headerFirst;
    } cases[] = {
        {"another protocol", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false},
        {"bad status", "HTTP/1.1 2x0 OK\r\n\r\n", false},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nxx\r\n", true},
    };
    for (const auto& c : cases) {
        TestHttpServer& server = StartServer();
        server.SetHandler([&c](ServerConnection& connection, const ReceivedRequest&) { connection.Send(c.sent); });
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Fetch("/", listener);
        // Each case aborts with E_READ_FAILED.
        EXPECT_EQ(E_READ_FAILED, listener.AbortResult()) << c.name;
        EXPECT_EQ(c.headerFirst ? 1 : 0, listener.Count(HttpEventKind::Header)) << c.name;
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, DeletingTheTransactionInsideAnEventEndsItQuietly)
{
    const HttpEventKind kinds[] = {HttpEventKind::Header, HttpEventKind::Read, HttpEventKind::Completed,
                                   HttpEventKind::Aborted};
    for (HttpEventKind kind : kinds) {
        TestHttpServer& server = StartServer();
        server.SetHandler([kind](ServerConnection& connection, const ReceivedRequest&) {
            // For Aborted the server closes without an answer, which aborts the transaction.
            if (kind == HttpEventKind::Aborted) {
                connection.Close();
                return;
            }
            connection.Send(CHUNKED_HEAD + Chunk("one") + Chunk("two") + "0\r\n\r\n");
        });
        m_session = NewSession(server.Url("/"));
        RecordingListener listener;
        // Released from the unique_ptr, because the hook does the deletion.
        HttpTransaction* pTransaction = Submit(*m_session, server.Url("/"), listener).release();
        bool deleted = false;
        listener.after = [&](HttpTransaction& transaction, HttpEventKind seen) {
            if (seen == kind) {
                EXPECT_EQ(pTransaction, &transaction);
                // Deleted inside the callback, while the client is still delivering it.
                delete &transaction;
                deleted = true;
            }
        };
        ASSERT_TRUE(RunUntil([&] { return deleted; })) << kind;
        // Whatever the server still sends and every time limit pass unnoticed.
        // (A completed transaction leaves its connection to the session.)
        EXPECT_TRUE(RunUntil([&] { return kind == HttpEventKind::Completed || server.GetEndedCount() == 1; }));
        // A day of virtual time lets every pending limit fire, and none of them may reach the
        // listener.
        DeviceClock::Advance(24 * 3600 * 1000);
        DrainEventLoop();
        EXPECT_EQ(kind, listener.LastKind());
        // The event that led to the deletion is the last one and is heard only once.
        EXPECT_EQ(1, listener.Count(kind));
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, StoppedTransactionDeliversNothingMore)
{
    enum How { CANCEL, CLOSE, DELETE };
    for (How how : {CANCEL, CLOSE, DELETE}) {
        TestHttpServer& server = StartServer();
        ServerConnection* pConnection = nullptr;
        server.SetHandler([&pConnection](ServerConnection& connection, const ReceivedRequest&) {
            pConnection = &connection;  // answered only after the client gave up
        });
        m_session = NewSession(server.Url("/"));
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), listener);
        ASSERT_TRUE(RunUntil([&] { return pConnection != nullptr; }));

        if (how == CANCEL) {
            EXPECT_EQ(E_SUCCESS, m_session->CancelTransaction(*transaction));
        } else if (how == CLOSE) {
            // CloseTransaction takes the transaction, so it is released from the unique_ptr.
            EXPECT_EQ(E_SUCCESS, m_session->CloseTransaction(*transaction.release()));
        } else {
            transaction.reset();
        }
        // The late answer must not reach the listener, and the client must close its connection.
        pConnection->Send(TestHttpServer::Response(200, "too late"));
        EXPECT_TRUE(RunUntil([&] { return server.GetEndedCount() == 1; })) << "the client kept its connection";
        DeviceClock::Advance(24 * 3600 * 1000);
        DrainEventLoop();
        EXPECT_TRUE(listener.events.empty()) << how;
        // Only a cancelled transaction is still held here, and it cannot be submitted again.
        if (transaction) {
            EXPECT_EQ(E_INVALID_STATE, transaction->Submit());
        }
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpTransactionTest, DeletingTheSessionStopsItsTransactions)
{
    TestHttpServer& server = StartServer();
    ServerConnection* pConnection = nullptr;
    server.SetHandler(
        [&pConnection](ServerConnection& connection, const ReceivedRequest&) { pConnection = &connection; });
    m_session = NewSession(server.Url("/"));
    RecordingListener running;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), running);
    // Opened but never submitted, it outlives the session.
    std::unique_ptr<HttpTransaction> unsubmitted(m_session->OpenTransactionN());
    ASSERT_TRUE(unsubmitted);
    ASSERT_TRUE(RunUntil([&] { return pConnection != nullptr; }));

    m_session.reset();
    pConnection->Send(TestHttpServer::Response(200, "too late"));
    EXPECT_TRUE(RunUntil([&] { return server.GetEndedCount() == 1; }));
    DeviceClock::Advance(24 * 3600 * 1000);
    DrainEventLoop();
    EXPECT_TRUE(running.events.empty());
    // The transaction stays alive but no longer refers to a session.
    EXPECT_EQ(nullptr, transaction->GetSession());

    RecordingListener late;
    ASSERT_EQ(E_SUCCESS, unsubmitted->AddHttpTransactionListener(late));
    ASSERT_EQ(E_SUCCESS, unsubmitted->GetRequest()->SetUri(Osp::Base::String(server.Url("/").c_str())));
    // Without a session, Submit is refused even with a listener and a URI.
    EXPECT_EQ(E_INVALID_STATE, unsubmitted->Submit());
}

TEST_F(HttpTransactionTest, SubmitRefusesWhatCannotBeSent)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;

    std::unique_ptr<HttpTransaction> noListener(m_session->OpenTransactionN());
    ASSERT_EQ(E_SUCCESS, noListener->GetRequest()->SetUri(Osp::Base::String(server.Url("/").c_str())));
    EXPECT_EQ(E_INVALID_STATE, noListener->Submit());

    std::unique_ptr<HttpTransaction> noUri(m_session->OpenTransactionN());
    ASSERT_EQ(E_SUCCESS, noUri->AddHttpTransactionListener(listener));
    // A second listener is refused.
    EXPECT_EQ(E_INVALID_STATE, noUri->AddHttpTransactionListener(listener));
    // With a listener but no URI, Submit refuses with E_INVALID_ARG.
    EXPECT_EQ(E_INVALID_ARG, noUri->Submit());

    std::unique_ptr<HttpTransaction> twice = Submit(*m_session, server.Url("/"), listener);
    // A second Submit is refused, and only one request reaches the server.
    EXPECT_EQ(E_INVALID_STATE, twice->Submit());
    ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); }));
    EXPECT_EQ(1u, server.GetRequests().size());

    std::unique_ptr<HttpSession> other = NewSession(server.Url("/"));
    // A session refuses to cancel or close a transaction it did not open.
    EXPECT_EQ(E_INVALID_ARG, other->CancelTransaction(*twice));
    EXPECT_EQ(E_INVALID_ARG, other->CloseTransaction(*twice));
}

TEST_F(HttpTransactionTest, SessionNeedsAnAbsoluteHttpAddress)
{
    HttpSession unconstructed;
    // An unconstructed session opens nothing and gives the reason through GetLastResult.
    EXPECT_EQ(nullptr, unconstructed.OpenTransactionN());
    EXPECT_EQ(E_NOT_CONSTRUCTED, GetLastResult());

    const struct {
        const wchar_t* address;
        result expected;
    } cases[] = {
        {L"http://example.com", E_SUCCESS},
        {L"https://example.com:8443/base", E_SUCCESS},
        {L"ftp://example.com", E_INVALID_ARG},
        {L"example.com", E_INVALID_ARG},
        {L"", E_INVALID_ARG},
    };
    for (const auto& c : cases) {
        HttpSession session;
        // Only http and https addresses that carry their scheme are accepted.
        EXPECT_EQ(c.expected, session.Construct(c.address));
        if (c.expected == E_SUCCESS) {
            EXPECT_EQ(Osp::Base::String(c.address), session.GetHostAddress());
            // A constructed session cannot be constructed again.
            EXPECT_EQ(E_INVALID_STATE, session.Construct(c.address));
        }
    }
}

}}  // namespace VunaTest
