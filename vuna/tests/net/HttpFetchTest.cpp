/*
 * Tests HttpFetch, which Start sets off with a completion callback and which later delivers
 * exactly one HttpFetchAnswer from the event loop. The fixture builds requests against the test
 * server with a byte cap and a time-out for each fetch, appends every answer to m_answers, and
 * runs the loop until an answer is there. The cases cover status and body delivery, a fetch's cap
 * measured against the process-wide one, a body with no announced length, a time-out driven by
 * DeviceClock, a server that drops the connection, cancelling a fetch by deleting it, deleting a
 * fetch from its own completion, and requests that Start refuses. An error status still counts as
 * an answer, while a transport failure or a time-out reports itself through the answer's r field.
 */
#include "net/HttpFetch.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"

using VunaDevice::DeviceClock;
using Osp::Net::Http::HttpFetch;
using Osp::Net::Http::HttpFetchAnswer;
using Osp::Net::Http::HttpFetchRequest;

using Osp::Net::Http::NET_HTTP_METHOD_POST;

namespace VunaTest { namespace {

class HttpFetchTest : public HttpClientTest {
protected:
    // The defaults are a cap of 1024 bytes and a time-out of 10000 ms; a cap or time-out of 0 is
    // refused by Start, as the last test shows.
    HttpFetchRequest Request(const std::string& path, std::size_t cap = 1024, long timeoutMs = 10000) const
    {
        HttpFetchRequest request;
        request.url = m_server->Url(path);
        request.maxAnswerBytes = cap;
        request.timeoutMs = timeoutMs;
        return request;
    }

    result Start(HttpFetch& fetch, const HttpFetchRequest& request)
    {
        return fetch.Start(request, [this](HttpFetchAnswer& answer) { m_answers.push_back(answer); });
    }

    // Serves every request with this status and body.
    void Serve(int status, const std::string& body)
    {
        // status and body are captured by value because the handler runs long after Serve has
        // returned.
        StartServer().SetHandler([status, body](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(TestHttpServer::Response(status, body));
        });
    }

    bool RunUntilAnswered()
    {
        // The result is whatever RunUntil returns, so false means that no answer arrived within
        // its limit.
        return RunUntil([this] { return !m_answers.empty(); });
    }

    std::vector<HttpFetchAnswer> m_answers;
};

TEST_F(HttpFetchTest, PostsTheBodyAndGathersTheWholeAnswer)
{
    Serve(200, "<answer/>");
    HttpFetch fetch;
    HttpFetchRequest request = Request("/openls");
    request.method = NET_HTTP_METHOD_POST;
    request.body = "<question/>";
    request.contentType = "text/xml; charset=utf-8";
    ASSERT_EQ(E_SUCCESS, Start(fetch, request));
    // The completion is never called from inside Start; it only comes later, from the event loop.
    EXPECT_TRUE(m_answers.empty()) << "never during the call";

    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(E_SUCCESS, m_answers[0].r);
    EXPECT_EQ(200, m_answers[0].status);
    EXPECT_TRUE(m_answers[0].IsOk());
    EXPECT_EQ("<answer/>", m_answers[0].body);
    // These checks look at what the server actually received, so they show that the method, path,
    // body and content type all went out on the wire.
    const ReceivedRequest& received = m_server->GetRequests().at(0);
    EXPECT_EQ("POST", received.method);
    EXPECT_EQ("/openls", received.target);
    EXPECT_EQ("<question/>", received.body);
    EXPECT_EQ("text/xml; charset=utf-8", received.Field("Content-Type"));

    // The time-out went with the answer.
    DeviceClock::Advance(20000);
    // Moving the clock past the 10000 ms time-out would fire any timer still left; the count stays
    // at one, so no second completion follows the answer.
    DrainEventLoop();
    EXPECT_EQ(1u, m_answers.size());
}

TEST_F(HttpFetchTest, AnErrorStatusIsAnAnswerForTheCallerToJudge)
{
    Serve(403, "refused");
    HttpFetch fetch;
    ASSERT_EQ(E_SUCCESS, Start(fetch, Request("/x")));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(E_SUCCESS, m_answers[0].r);
    EXPECT_EQ(403, m_answers[0].status);
    EXPECT_FALSE(m_answers[0].IsOk());
    EXPECT_EQ("refused", m_answers[0].body);
}

// Each fetch has its own cap, above or below the process-wide one.
TEST_F(HttpFetchTest, TheCapIsTheFetchsOwn)
{
    VunaDevice::Network::Settings().maxBodyBytes = 1000;
    // With a process-wide cap of 1000, a cap of 4000 accepts 3000 bytes, 3000 accepts exactly
    // 3000, and 2999 refuses 3000, so a body equal to the cap passes and the fetch's own cap wins
    // in both directions, as cap 100 with 500 bytes also shows.
    const struct {
        const char* what;
        std::size_t cap;
        std::size_t size;
        result r;
    } cases[] = {
        {"above the process-wide cap", 4000, 3000, E_SUCCESS},
        {"exactly the cap", 3000, 3000, E_SUCCESS},
        {"one byte over", 2999, 3000, E_MAX_EXCEEDED},
        {"below the process-wide cap", 100, 500, E_MAX_EXCEEDED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers.clear();
        Serve(200, std::string(c.size, 'b'));
        HttpFetch fetch;
        ASSERT_EQ(E_SUCCESS, Start(fetch, Request("/big", c.cap)));
        ASSERT_TRUE(RunUntilAnswered());
        EXPECT_EQ(c.r, m_answers[0].r);
        // A refused body arrives empty, so the caller never gets part of an oversized answer.
        EXPECT_EQ(c.r == E_SUCCESS ? c.size : 0u, m_answers[0].body.size());
    }
}

TEST_F(HttpFetchTest, AnAnswerTooLargeAsItArrivesIsRefused)
{
    // No length announced: the body only shows its size as it comes.
    StartServer().SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        // There is no Content-Length and the body ends only when the connection closes, so the
        // 5000 bytes can only be measured against the 4096 cap as they arrive.
        connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'));
        connection.Close();
    });
    HttpFetch fetch;
    ASSERT_EQ(E_SUCCESS, Start(fetch, Request("/stream", 4096)));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_EQ(E_MAX_EXCEEDED, m_answers[0].r);
    EXPECT_TRUE(m_answers[0].body.empty());
}

TEST_F(HttpFetchTest, ASilentServerTimesOutOnThePlatformClock)
{
    TestHttpServer& server = StartServer();
    // The handler never replies, which leaves the request open until the time-out.
    server.SetHandler([](ServerConnection&, const ReceivedRequest&) {});
    HttpFetch fetch;
    ASSERT_EQ(E_SUCCESS, Start(fetch, Request("/slow", 1024, 3000)));
    // The clock is only moved once the server holds the request, so the wait that follows is spent
    // on a request that has been sent.
    ASSERT_TRUE(RunUntil([&server] { return server.GetRequests().size() == 1; }));
    // After 2999 ms of the 3000 ms time-out there is no answer yet; one more millisecond reaches
    // the time-out exactly and fires it.
    DeviceClock::Advance(2999);
    DrainEventLoop();
    EXPECT_TRUE(m_answers.empty());
    DeviceClock::Advance(1);
    DrainEventLoop();
    ASSERT_EQ(1u, m_answers.size());
    EXPECT_EQ(E_TIMEOUT, m_answers[0].r);
    // Status 0 means that no response line was ever received.
    EXPECT_EQ(0, m_answers[0].status);
}

TEST_F(HttpFetchTest, AServerThatHangsUpIsATransportFailure)
{
    // Reset drops the connection without any reply; the answer must be a failure, and it must
    // differ from the time-out result.
    StartServer().SetHandler([](ServerConnection& connection, const ReceivedRequest&) { connection.Reset(); });
    HttpFetch fetch;
    ASSERT_EQ(E_SUCCESS, Start(fetch, Request("/gone")));
    ASSERT_TRUE(RunUntilAnswered());
    EXPECT_TRUE(IsFailed(m_answers[0].r));
    EXPECT_NE(E_TIMEOUT, m_answers[0].r);
}

TEST_F(HttpFetchTest, DeletingTheFetchCancelsIt)
{
    TestHttpServer& server = StartServer();
    server.SetHandler([](ServerConnection&, const ReceivedRequest&) {});
    std::unique_ptr<HttpFetch> fetch(new HttpFetch());
    ASSERT_EQ(E_SUCCESS, Start(*fetch, Request("/slow", 1024, 3000)));
    ASSERT_TRUE(RunUntil([&server] { return server.GetRequests().size() == 1; }));
    // Deleting the fetch before any answer, then moving the clock well past its 3000 ms time-out,
    // shows that no callback runs and no timer is left behind.
    fetch.reset();
    DeviceClock::Advance(10000);
    DrainEventLoop();
    EXPECT_TRUE(m_answers.empty());
    EXPECT_EQ(0, DeviceClock::GetPendingTimerCount());
}

TEST_F(HttpFetchTest, TheCompletionMayDeleteTheFetch)
{
    Serve(200, "done");
    std::unique_ptr<HttpFetch> fetch(new HttpFetch());
    std::string body;
    ASSERT_EQ(E_SUCCESS, fetch->Start(Request("/x"), [&fetch, &body](HttpFetchAnswer& answer) {
        body = answer.body;
        // The completion destroys the fetch that is calling it, which the fetch must tolerate.
        fetch.reset();
    }));
    // The loop ends once the completion has run its reset.
    ASSERT_TRUE(RunUntil([&fetch] { return fetch == nullptr; }));
    EXPECT_EQ("done", body);
}

TEST_F(HttpFetchTest, RefusesWhatItCannotStart)
{
    Serve(200, "ok");
    HttpFetchRequest noAddress = Request("/x");
    // Only http and https addresses are accepted, so an ftp URL counts as having no usable
    // address.
    noAddress.url = "ftp://127.0.0.1/x";
    HttpFetchRequest noCap = Request("/x", 0);
    HttpFetchRequest noTime = Request("/x", 1024, 0);
    // Each refused request gets its own new fetch, so the refusal cannot come from a second Start
    // on the same fetch.
    for (const HttpFetchRequest* request : {&noAddress, &noCap, &noTime}) {
        HttpFetch fetch;
        EXPECT_EQ(E_INVALID_ARG, Start(fetch, *request)) << request->url;
    }
    HttpFetch once;
    ASSERT_EQ(E_SUCCESS, Start(once, Request("/x")));
    // A second Start on a fetch that is already running is refused; the loop then waits for the
    // first answer so the fetch finishes before it goes out of scope.
    EXPECT_EQ(E_INVALID_STATE, Start(once, Request("/x")));
    ASSERT_TRUE(RunUntilAnswered());
}

}}  // namespace VunaTest
