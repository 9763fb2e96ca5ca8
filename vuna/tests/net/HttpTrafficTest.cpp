// The device's view of the HTTP traffic: every request, then its answer or
// its failure, and the count of exchanges in flight.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "vuna/device/Network.h"

using namespace Osp::Net::Http;
using VunaDevice::Network;

namespace VunaTest { namespace {

// Stores each report and writes one combined order log; Network calls it for each request sent,
// answer received and exchange failed while it is installed.
class RecordingObserver : public VunaDevice::ITrafficObserver {
public:
    void OnRequestSent(const VunaDevice::TrafficRequest& request) override
    {
        requests.push_back(request);
        // Read inside the report, so the count already includes this request: of two submits, the
        // first sees 1 and the second 2.
        inFlightSeen.push_back(Network::GetExchangesInFlight());
        order.push_back("request " + request.uri);
    }
    void OnAnswerReceived(const VunaDevice::TrafficAnswer& answer) override
    {
        answers.push_back(answer);
        order.push_back("answer " + answer.uri);
    }
    void OnExchangeFailed(const VunaDevice::TrafficFailure& failure) override
    {
        failures.push_back(failure);
        order.push_back("failure " + failure.uri);
    }

    std::vector<VunaDevice::TrafficRequest> requests;
    std::vector<VunaDevice::TrafficAnswer> answers;
    std::vector<VunaDevice::TrafficFailure> failures;
    std::vector<std::size_t> inFlightSeen;
    std::vector<std::string> order;  // what the observer and the app heard, in turn
};

// Installs the observer for every test and owns the session, so the session can be destroyed in a
// chosen order during teardown.
class HttpTrafficTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // Network keeps a pointer to m_observer, so TearDown clears it before the fixture, and
        // with it the observer, is destroyed.
        Network::SetTrafficObserver(&m_observer);
    }
    void TearDown() override
    {
        // Cleared before m_session is destroyed, so exchanges ended by that destruction are not
        // reported into the test's records.
        Network::SetTrafficObserver(nullptr);
        m_session.reset();
        HttpClientTest::TearDown();
    }

    RecordingObserver m_observer;
    std::unique_ptr<HttpSession> m_session;
};

TEST_F(HttpTrafficTest, TheObserverSeesEachRequestAndTheCountFollowsTheExchange)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    ASSERT_EQ(0u, Network::GetExchangesInFlight());

    RecordingListener first;
    RecordingListener second;
    // The query with its & and = must reach the observer unchanged as part of the full URI.
    std::unique_ptr<HttpTransaction> a = Submit(*m_session, server.Url("/rest/ad/xml?a=sdkconfigxml&x=1"), first);
    std::unique_ptr<HttpTransaction> b =
        Submit(*m_session, server.Url("/images/banner.png"), second, NET_HTTP_METHOD_POST);
    ASSERT_EQ(2u, m_observer.requests.size());
    EXPECT_EQ(server.Url("/rest/ad/xml?a=sdkconfigxml&x=1"), m_observer.requests[0].uri);
    EXPECT_EQ("GET", m_observer.requests[0].method);
    EXPECT_EQ(server.Url("/images/banner.png"), m_observer.requests[1].uri);
    EXPECT_EQ("POST", m_observer.requests[1].method);
    // Ids grow in the order of submission.
    EXPECT_LT(m_observer.requests[0].id, m_observer.requests[1].id);
    // Each exchange counts from the moment it is submitted.
    EXPECT_EQ((std::vector<std::size_t>{1, 2}), m_observer.inFlightSeen);

    // Once both have finished, the count is back to 0 without the transactions being destroyed.
    ASSERT_TRUE(RunUntil([&] { return first.IsFinished() && second.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Completed, first.LastKind());
    EXPECT_EQ(0u, Network::GetExchangesInFlight());
}

TEST_F(HttpTrafficTest, AnAnswerComesWithItsStatusTypeAndBodyBeforeTheAppHearsOfIt)
{
    TestHttpServer& server = StartServer();
    // An error status still counts as an answer, not as a failure.
    server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send(TestHttpServer::Response(404, "<ad type=\"error\"></ad>", "Content-Type: text/xml\r\n"));
    });
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    // The hook writes into the observer's own order log, so the test sees where the app's
    // completion falls among the reports.
    listener.after = [this](HttpTransaction&, HttpEventKind kind) {
        if (kind == HttpEventKind::Completed) {
            m_observer.order.push_back("app heard completion");
        }
    };
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/rest/ad/xml?a=x"), listener);
    ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));

    ASSERT_EQ(1u, m_observer.answers.size());
    const VunaDevice::TrafficAnswer& answer = m_observer.answers[0];
    EXPECT_EQ(m_observer.requests[0].id, answer.id);
    EXPECT_EQ(404, answer.status);
    EXPECT_EQ("text/xml", answer.contentType);
    EXPECT_EQ("<ad type=\"error\"></ad>", answer.body);
    // Under the limit, the kept bytes and the full count agree.
    EXPECT_EQ(answer.body.size(), answer.bodyBytes);
    EXPECT_TRUE(m_observer.failures.empty());
    // The answer is reported before Completed reaches the listener.
    EXPECT_EQ((std::vector<std::string>{"request " + server.Url("/rest/ad/xml?a=x"),
                                        "answer " + server.Url("/rest/ad/xml?a=x"), "app heard completion"}),
              m_observer.order);
    // The app still reads the whole body.
    EXPECT_EQ("<ad type=\"error\"></ad>", listener.body);
}

TEST_F(HttpTrafficTest, TheObserverKeepsOnlyTheStartOfALargeBody)
{
    const std::size_t limit = VunaDevice::TrafficAnswer::MAX_OBSERVED_BODY_BYTES;
    // With limit bytes of 'a' followed by 1000 of 'b', a kept body made only of 'a' shows the cut
    // sits exactly at the limit, while bodyBytes still counts limit + 1000.
    const std::string large = std::string(limit, 'a') + std::string(1000, 'b');
    TestHttpServer& server = StartServer();
    server.SetHandler([&large](ServerConnection& connection, const ReceivedRequest&) {
        connection.Send(TestHttpServer::Response(200, large));
    });
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/big"), listener);
    ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));

    ASSERT_EQ(1u, m_observer.answers.size());
    EXPECT_EQ(large.size(), m_observer.answers[0].bodyBytes);
    EXPECT_EQ(std::string(limit, 'a'), m_observer.answers[0].body);
    // The cut applies only to the report; the listener gets every byte.
    EXPECT_EQ(large, listener.body);
}

TEST_F(HttpTrafficTest, CancelledAndFailedExchangesAreReportedAndLeaveTheCount)
{
    TestServerOptions silent;
    silent.readRequests = false;  // the request is never answered
    TestHttpServer& server = StartServer(silent);
    m_session = NewSession(server.Url("/"));

    RecordingListener listener;
    std::unique_ptr<HttpTransaction> stalled = Submit(*m_session, server.Url("/never"), listener);
    EXPECT_EQ(1u, Network::GetExchangesInFlight());
    // Draining runs whatever is ready, and the unanswered exchange stays counted.
    DrainEventLoop();
    EXPECT_EQ(1u, Network::GetExchangesInFlight());
    // Destroying the transaction ends the exchange at once: inside reset, the count drops and a
    // cancelled failure is reported.
    stalled.reset();
    EXPECT_EQ(0u, Network::GetExchangesInFlight());
    ASSERT_EQ(1u, m_observer.failures.size());
    EXPECT_TRUE(m_observer.failures[0].cancelled);
    EXPECT_EQ(server.Url("/never"), m_observer.failures[0].uri);

    // Nothing listens on a port just given back: the connection is refused.
    RecordingListener refused;
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(FreePort()) + "/x";
    std::unique_ptr<HttpTransaction> failing = Submit(*m_session, closedUrl, refused);
    EXPECT_EQ(1u, Network::GetExchangesInFlight());
    // The refusal comes through the loop, so the count stays at 1 until the loop runs.
    ASSERT_TRUE(RunUntil([&refused] { return refused.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Aborted, refused.LastKind());
    EXPECT_EQ(0u, Network::GetExchangesInFlight());
    ASSERT_EQ(2u, m_observer.failures.size());
    EXPECT_FALSE(m_observer.failures[1].cancelled);
    EXPECT_EQ(refused.AbortResult(), m_observer.failures[1].reason);
    EXPECT_EQ("the server at " + closedUrl.substr(7, closedUrl.size() - 9) + " refused the connection",
              m_observer.failures[1].detail);
    EXPECT_EQ("", m_observer.failures[0].detail) << "a cancelled exchange says nothing more";
    // The refused exchange is the second request seen, after the cancelled one.
    EXPECT_EQ(m_observer.requests[1].id, m_observer.failures[1].id);
    EXPECT_TRUE(m_observer.answers.empty());
}

TEST_F(HttpTrafficTest, ARemovedObserverHearsNothing)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> watched = Submit(*m_session, server.Url("/watched"), listener);
    // Removed while the exchange it saw start is on the wire.
    Network::SetTrafficObserver(nullptr);
    RecordingListener quiet;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/quiet"), quiet);
    ASSERT_TRUE(RunUntil([&] { return listener.IsFinished() && quiet.IsFinished(); }));
    // Only the request sent before removal was seen, and its answer came after removal, so no
    // answer is recorded either.
    EXPECT_EQ(1u, m_observer.requests.size());
    EXPECT_TRUE(m_observer.answers.empty());
}

TEST_F(HttpTrafficTest, ARefusedSubmitIsNotSeen)
{
    StartServer();
    m_session = NewSession(m_server->Url("/"));
    std::unique_ptr<HttpTransaction> transaction(m_session->OpenTransactionN());
    ASSERT_TRUE(transaction);
    // No listener: Submit refuses.
    EXPECT_EQ(E_INVALID_STATE, transaction->Submit());
    // A refused Submit starts no exchange, so it is neither reported nor counted.
    EXPECT_TRUE(m_observer.requests.empty());
    EXPECT_EQ(0u, Network::GetExchangesInFlight());
}

}}  // namespace VunaTest
