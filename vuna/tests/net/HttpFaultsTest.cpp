
/*
 * Checks that each fault in the device network fault table makes its matching HTTP call return the
 * injected result, sets the last result to it, and keeps the request from reaching the test
 * server. The fixture starts a server, opens a session to it and a transaction from that session,
 * and releases them in reverse order before the base fixture tears down. Faults are reset before
 * and after each injected run so that one case's fault cannot leak into the next. Further tests
 * check that a field fault matches only its named field, ignoring case, and that opening a
 * transaction or getting its request can be made to return null.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "vuna/device/Network.h"

using namespace Osp::Net::Http;
using Osp::Base::String;

namespace VunaTest { namespace {

class HttpFaultsTest : public HttpClientTest {
protected:
    void SetUp() override
    {
        HttpClientTest::SetUp();
        // The URL is kept in a static member so that the capture-less lambdas in the case table,
        // such as the one for Submit, can read it.
        s_url = StartServer().Url("/");
        m_session = NewSession(s_url);
        m_transaction.reset(m_session->OpenTransactionN());
        ASSERT_TRUE(m_transaction);
    }
    void TearDown() override
    {
        // The transaction was opened from the session, so it is released first, and both are
        // released before the base fixture's TearDown runs.
        m_transaction.reset();
        m_session.reset();
        HttpClientTest::TearDown();
    }

    static std::string s_url;  // of the test's server, for the cases below
    std::unique_ptr<HttpSession> m_session;
    std::unique_ptr<HttpTransaction> m_transaction;
    RecordingListener m_listener;
};

std::string HttpFaultsTest::s_url;

TEST_F(HttpFaultsTest, EachInjectedFaultIsTheResultOfItsOperation)
{
    // This is the same value that every inject lambda writes, so one constant serves all the
    // comparisons.
    const result injected = E_INVALID_SESSION;
    const struct {
        const char* name;
        std::function<void(VunaDevice::HttpFaults&)> inject;
        // The listener is a parameter because the faulty run gets a fresh listener, and any events
        // from the clean run must not be counted against it.
        std::function<result(HttpTransaction&, RecordingListener&)> run;
    } cases[] = {
        {"SetUri", [](VunaDevice::HttpFaults& f) { f.setUri = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener&) { return t.GetRequest()->SetUri(String(u"http://a.example/")); }},
        {"SetMethod", [](VunaDevice::HttpFaults& f) { f.setMethod = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener&) { return t.GetRequest()->SetMethod(NET_HTTP_METHOD_POST); }},
        {"AddField", [](VunaDevice::HttpFaults& f) { f.addField = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener&) {
             return t.GetRequest()->GetHeader()->AddField(String(u"Accept"), String(u"*/*"));
         }},
        {"WriteBody", [](VunaDevice::HttpFaults& f) { f.writeBody = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener&) {
             Osp::Base::ByteBuffer body;
             body.Construct(3);
             return t.GetRequest()->WriteBody(body);
         }},
        {"AddHttpTransactionListener", [](VunaDevice::HttpFaults& f) { f.addListener = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener& l) { return t.AddHttpTransactionListener(l); }},
        {"Submit", [](VunaDevice::HttpFaults& f) { f.submit = E_INVALID_SESSION; },
         [](HttpTransaction& t, RecordingListener& l) {
             // Submit needs a listener and the server's URI first; only Submit's own result is
             // returned, and the results of these two calls are ignored.
             t.AddHttpTransactionListener(l);
             t.GetRequest()->SetUri(String(s_url.c_str()));
             return t.Submit();
         }},
    };
    for (const auto& c : cases) {
        VunaDevice::Network::ResetFaults();
        // The clean run shows that the operation succeeds on its own, so a failure in the next run
        // can only come from the injected fault.
        EXPECT_EQ(E_SUCCESS, c.run(*m_transaction, m_listener)) << c.name << " without the fault";
        // The clean run may have changed the transaction, for example by submitting it, so the
        // faulty run starts from a newly opened one.
        m_transaction.reset(m_session->OpenTransactionN());
        RecordingListener listener;
        c.inject(VunaDevice::Network::Faults());
        EXPECT_EQ(injected, c.run(*m_transaction, listener)) << c.name;
        // A fault must also leave its result as the last result, not only return it.
        EXPECT_EQ(injected, GetLastResult()) << c.name;
        VunaDevice::Network::ResetFaults();
        // A request stopped by a fault never reaches the server.
        const std::size_t requests = m_server->GetRequests().size();
        // The predicate is never true, so the loop runs for its whole limit of 50 and gives any
        // stray request time to reach the server.
        RunUntil([] { return false; }, 50);
        EXPECT_EQ(requests, m_server->GetRequests().size()) << c.name;
        EXPECT_TRUE(listener.events.empty()) << c.name;
        // Each case starts from a newly opened transaction, because the faulty run may have left
        // this one in a changed state.
        m_transaction.reset(m_session->OpenTransactionN());
    }
}

TEST_F(HttpFaultsTest, FieldFaultHitsOnlyTheNamedField)
{
    // With addFieldName set, the addField fault only applies to a field of that name; the
    // lowercase "x-rejected" below still matches it.
    VunaDevice::Network::Faults().addField = E_OUT_OF_MEMORY;
    VunaDevice::Network::Faults().addFieldName = "X-Rejected";
    HttpHeader* header = m_transaction->GetRequest()->GetHeader();
    EXPECT_EQ(E_SUCCESS, header->AddField(String(u"X-Accepted"), String(u"1")));
    EXPECT_EQ(E_OUT_OF_MEMORY, header->AddField(String(u"x-rejected"), String(u"2")));
    // The count stays at one, so the field that was refused was never stored.
    EXPECT_EQ(1, header->GetCount());
}

TEST_F(HttpFaultsTest, OpenTransactionNAndGetRequestCanBeMadeToFail)
{
    // getRequestFails makes GetRequest return null even on a transaction that was opened before
    // the fault was set.
    VunaDevice::Network::Faults().getRequestFails = true;
    EXPECT_EQ(nullptr, m_transaction->GetRequest());
    VunaDevice::Network::Faults().openTransactionFails = true;
    EXPECT_EQ(nullptr, m_session->OpenTransactionN());
    // Besides returning null, the failed open leaves a result other than success as the last
    // result.
    EXPECT_NE(E_SUCCESS, GetLastResult());

    // Once the faults are reset, both calls work again on the same session and transaction, so the
    // faults were the only cause of the failures.
    VunaDevice::Network::ResetFaults();
    EXPECT_NE(nullptr, m_transaction->GetRequest());
    std::unique_ptr<HttpTransaction> opened(m_session->OpenTransactionN());
    EXPECT_TRUE(opened);
}

}}  // namespace VunaTest
