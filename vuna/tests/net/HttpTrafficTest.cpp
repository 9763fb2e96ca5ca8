#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "vuna/net/HttpSettings.h"

using namespace Osp::Net::Http;

namespace VunaTest { namespace {

class RecordingObserver : public IHttpRequestObserver {
public:
    void OnHttpRequestSubmitted(const std::string& uri) override
    {
        uris.push_back(uri);
        inFlightSeen.push_back(HttpTraffic::GetExchangesInFlight());
    }
    std::vector<std::string> uris;
    std::vector<std::size_t> inFlightSeen;
};

class HttpTrafficTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        HttpTraffic::SetObserver(&m_observer);
    }
    void TearDown() override
    {
        HttpTraffic::SetObserver(nullptr);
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
    ASSERT_EQ(0u, HttpTraffic::GetExchangesInFlight());

    RecordingListener first;
    RecordingListener second;
    std::unique_ptr<HttpTransaction> a = Submit(*m_session, server.Url("/rest/ad/xml?a=sdkconfigxml&x=1"), first);
    std::unique_ptr<HttpTransaction> b = Submit(*m_session, server.Url("/images/banner.png"), second);
    ASSERT_EQ(
        (std::vector<std::string>{server.Url("/rest/ad/xml?a=sdkconfigxml&x=1"), server.Url("/images/banner.png")}),
        m_observer.uris);
    // Each exchange counts from the moment it is submitted.
    EXPECT_EQ((std::vector<std::size_t>{1, 2}), m_observer.inFlightSeen);

    ASSERT_TRUE(RunUntil([&] { return first.IsFinished() && second.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Completed, first.LastKind());
    EXPECT_EQ(0u, HttpTraffic::GetExchangesInFlight());
}

TEST_F(HttpTrafficTest, CancelledAndFailedExchangesLeaveTheCount)
{
    TestServerOptions silent;
    silent.readRequests = false;  // the request is never answered
    TestHttpServer& server = StartServer(silent);
    m_session = NewSession(server.Url("/"));

    RecordingListener listener;
    std::unique_ptr<HttpTransaction> stalled = Submit(*m_session, server.Url("/never"), listener);
    EXPECT_EQ(1u, HttpTraffic::GetExchangesInFlight());
    Drain();
    EXPECT_EQ(1u, HttpTraffic::GetExchangesInFlight());
    stalled.reset();
    EXPECT_EQ(0u, HttpTraffic::GetExchangesInFlight());

    // Nothing listens on a port just given back: the connection is refused.
    RecordingListener refused;
    const std::string closedUrl = "http://127.0.0.1:" + std::to_string(FreePort()) + "/x";
    std::unique_ptr<HttpTransaction> failing = Submit(*m_session, closedUrl, refused);
    EXPECT_EQ(1u, HttpTraffic::GetExchangesInFlight());
    ASSERT_TRUE(RunUntil([&refused] { return refused.IsFinished(); }));
    EXPECT_EQ(HttpEventKind::Aborted, refused.LastKind());
    EXPECT_EQ(0u, HttpTraffic::GetExchangesInFlight());
}

TEST_F(HttpTrafficTest, ARemovedObserverHearsNothing)
{
    TestHttpServer& server = StartServer();
    m_session = NewSession(server.Url("/"));
    HttpTraffic::SetObserver(nullptr);
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/quiet"), listener);
    ASSERT_TRUE(RunUntil([&listener] { return listener.IsFinished(); }));
    EXPECT_TRUE(m_observer.uris.empty());
}

TEST_F(HttpTrafficTest, ARefusedSubmitIsNotSeen)
{
    StartServer();
    m_session = NewSession(m_server->Url("/"));
    std::unique_ptr<HttpTransaction> transaction(m_session->OpenTransactionN());
    ASSERT_TRUE(transaction);
    // No listener: Submit refuses.
    EXPECT_EQ(E_INVALID_STATE, transaction->Submit());
    EXPECT_TRUE(m_observer.uris.empty());
    EXPECT_EQ(0u, HttpTraffic::GetExchangesInFlight());
}

}}  // namespace VunaTest
