/*
 * Tests Transaction end to end against the loopback test server, with time taken from the virtual
 * device clock. Each test opens transactions through a Connection bound to the fixture's session
 * address, and EventRecorder writes down the delegate's notifications in order. The server handler
 * either answers every request at once or holds each connection so the test can script the answer
 * piece by piece. Failures of the platform's steps come from the fault switches in
 * VunaDevice::Network, set before Start and reset afterwards, and the event loop turns only inside
 * RunUntil or DrainEventLoop.
 */
#include "Transaction.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "RefCounted.h"
#include "RefPtr.h"
#include "Request.h"
#include "http/NetworkTest.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"

namespace {

using Tavro::http::Connection;
using Tavro::http::Request;
using Tavro::http::Transaction;
using Tavro::util::RefPtr;
using Tavro::util::WeakPtrBase;
using TavroTest::ReceivedRequest;
using TavroTest::RunUntil;
using TavroTest::ServerConnection;
using TavroTest::TestHttpServer;
using VunaDevice::DeviceClock;

typedef std::vector<std::string> Events;

class TransactionTest : public TavroTest::NetworkTest {
protected:
    // A failing ASSERT here stops the test before its body runs, so no test runs against a
    // Connection that failed to initialise.
    void SetUp() override
    {
        NetworkTest::SetUp();
        ASSERT_EQ(E_SUCCESS, m_connection.Init(SessionAddress()));
    }

    void TearDown() override
    {
        // The connection is reset before the base TearDown destroys the server and drains the
        // loop.
        m_connection.Reset();
        NetworkTest::TearDown();
    }

    // Every transaction reports to m_recorder unless a test sets callbacks or another delegate.
    RefPtr<Transaction> Open(const std::string& target)
    {
        RefPtr<Transaction> transaction = m_connection.Open(Url(target));
        transaction->SetDelegate(&m_recorder);
        return transaction;
    }

    // A request that exercises every step of Start.
    RefPtr<Transaction> OpenFullRequest()
    {
        RefPtr<Transaction> transaction = Open("/full");
        RefPtr<Request> request(new Request(Url("/full")));
        request->SetMethod(Request::METHOD_POST);
        request->SetHeader("X-B", "second");
        request->SetHeader("X-A", "first");
        request->SetBody("payload");
        transaction->Init(request);
        return transaction;
    }

    // Finished means the last recorded event is a completion or a failure; RunUntil gives up after
    // its default of about five seconds of real time.
    bool RunToEnd()
    {
        return RunUntil([this] { return m_recorder.Finished(); });
    }

    // status and body are captured by value, so the handler stays valid after this call returns.
    void AnswerEveryRequest(int status, const std::string& body)
    {
        m_server->SetHandler(
            [status, body](ServerConnection& connection, const ReceivedRequest&) { connection.Respond(status, body); });
    }

    // Holds each request unanswered until the test decides.
    void HoldEveryRequest()
    {
        // Keeping the shared pointer leaves the connection open and unanswered; a test clears
        // m_held itself between cases.
        m_server->SetHandler([this](ServerConnection& connection, const ReceivedRequest&) {
            m_held.push_back(connection.shared_from_this());
        });
    }

    Connection m_connection;
    TavroTest::EventRecorder m_recorder;
    std::vector<std::shared_ptr<ServerConnection>> m_held;
};

TEST_F(TransactionTest, NonIncrementalDeliversTheWholeBodyOnceThenCompletes)
{
    // The length-taking constructor keeps all 12 bytes, the zero byte included, where a plain
    // C-string constructor would stop at it.
    const std::string body("first\0second", 12);  // a zero byte must not cut the body
    AnswerEveryRequest(200, body);
    RefPtr<Transaction> transaction = Open("/ad?x=1");
    transaction->Start(false);

    ASSERT_TRUE(RunToEnd());
    // Non-incremental mode gives exactly one data event with the whole body, followed by
    // completion.
    EXPECT_EQ((Events{"data: " + body, "completed"}), m_recorder.events);
    EXPECT_EQ(body, transaction->GetResponseBody());
    ASSERT_EQ(1u, m_server->GetRequests().size());
    EXPECT_EQ("GET", m_server->GetRequests()[0].method);
    EXPECT_EQ("/ad?x=1", m_server->GetRequests()[0].target);
}

TEST_F(TransactionTest, AnswersWithoutBodyOrWithErrorStatusStillDeliverDataThenCompletion)
{
    // An empty 200 still gives a data event, with empty text after "data: ", and error statuses
    // count as completion, not failure.
    const struct {
        int status;
        std::string body;
    } cases[] = {{200, ""}, {500, "server trouble"}, {404, "missing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        m_recorder.events.clear();
        AnswerEveryRequest(c.status, c.body);
        RefPtr<Transaction> transaction = Open("/answer");
        transaction->Start(false);
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ((Events{"data: " + c.body, "completed"}), m_recorder.events);
    }
}

TEST_F(TransactionTest, IncrementalDeliversEachChunkOnItsOwnThenCompletes)
{
    HoldEveryRequest();
    RefPtr<Transaction> transaction = Open("/chunks");
    transaction->Start(true);
    ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));

    const std::shared_ptr<ServerConnection> exchange = m_held[0];
    exchange->Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    const std::string pieces[] = {"one", std::string("t\0o", 3), "three"};
    for (std::size_t i = 0; i < 3; ++i) {
        char size[16];
        // Chunk sizes are hexadecimal: "three" gives the size line "5\r\n".
        std::snprintf(size, sizeof(size), "%zx\r\n", pieces[i].size());
        // The next piece leaves only once the previous one has been heard.
        exchange->Send(size + pieces[i] + "\r\n");
        // Waiting for the event of piece i before sending the next keeps the pieces from arriving
        // together and being delivered as one.
        ASSERT_TRUE(RunUntil([this, i] { return m_recorder.events.size() == i + 1; })) << "piece " << i;
    }
    exchange->Send("0\r\n\r\n");
    exchange->Close();

    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ((Events{"data: one", "data: " + pieces[1], "data: three", "completed"}), m_recorder.events);
    // In incremental mode the body is only handed out through data events, so the transaction's
    // own copy stays empty.
    EXPECT_EQ("", transaction->GetResponseBody());
}

TEST_F(TransactionTest, RequestGoesOutWithItsMethodHeaderFieldsInNameOrderAndBody)
{
    AnswerEveryRequest(200, "ok");
    RefPtr<Transaction> transaction = OpenFullRequest();
    transaction->Start(false);

    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(1u, m_server->GetRequests().size());
    const ReceivedRequest& received = m_server->GetRequests()[0];
    EXPECT_EQ("POST", received.method);
    EXPECT_EQ("payload", received.body);
    // The fields go out in the order they were added.
    const auto at = [&received](const std::string& name, const std::string& value) {
        const std::pair<std::string, std::string> field(name, value);
        return std::find(received.fields.begin(), received.fields.end(), field) - received.fields.begin();
    };
    const auto first = at("X-A", "first");
    const auto second = at("X-B", "second");
    ASSERT_LT(first, static_cast<long>(received.fields.size()));
    ASSERT_LT(second, static_cast<long>(received.fields.size()));
    EXPECT_LT(first, second);
}

TEST_F(TransactionTest, MethodIndexSelectsThePlatformMethod)
{
    AnswerEveryRequest(200, "");
    const struct {
        std::uint8_t index;
        const char* name;
    } cases[] = {{0, "GET"}, {1, "OPTIONS"}, {2, "HEAD"}, {3, "DELETE"}, {4, "TRACE"}, {5, "POST"}, {6, "PUT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.events.clear();
        RefPtr<Transaction> transaction = Open("/method");
        ASSERT_TRUE(transaction->GetRequest()->SetMethod(c.index));
        transaction->Start(false);
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ("completed", m_recorder.events.back());
        EXPECT_EQ(c.name, m_server->GetRequests().back().method);
    }
}

// submitted means the request still reached the server; those cases end with "data: ok" and
// "completed" after Start returns, and the three Sent fields say what the server received.
struct FailureCase {
    const char* name;
    std::function<void(VunaDevice::HttpFaults&)> inject;
    Events expected;  // in full; the failures come before Start returns
    bool submitted;
    bool firstFieldSent;   // X-A
    bool secondFieldSent;  // X-B
    const char* bodySent;
};

TEST_F(TransactionTest, FailuresWhileStartingAreReportedWithTheirMessages)
{
    // A header field or body failure is reported and Start goes on to submit; every other failure
    // here stops it before submission. With only X-A rejected, X-B still goes out.
    const FailureCase cases[] = {
        {"no platform transaction",
         [](VunaDevice::HttpFaults& f) { f.openTransactionFails = true; },
         {"failed: Transaction creation error"},
         false,
         false,
         false,
         ""},
        {"listener rejected",
         [](VunaDevice::HttpFaults& f) { f.addListener = E_INVALID_STATE; },
         {"failed: Set transaction listener failed"},
         false,
         false,
         false,
         ""},
        {"no platform request",
         [](VunaDevice::HttpFaults& f) { f.getRequestFails = true; },
         {"failed: Transaction GetRequest() failed"},
         false,
         false,
         false,
         ""},
        {"URI rejected",
         [](VunaDevice::HttpFaults& f) { f.setUri = E_INVALID_ARG; },
         {"failed: Request SetURI() failed"},
         false,
         false,
         false,
         ""},
        {"method rejected",
         [](VunaDevice::HttpFaults& f) { f.setMethod = E_INVALID_ARG; },
         {"failed: Request SetMethod() failed"},
         false,
         false,
         false,
         ""},
        {"first header field rejected",
         [](VunaDevice::HttpFaults& f) {
             f.addField = E_FIELD_ALREADY_EXISTS;
             f.addFieldName = "X-A";
         },
         {"failed: The specified field name already exists.", "data: ok", "completed"},
         true,
         false,
         true,
         "payload"},
        {"every header field rejected",
         [](VunaDevice::HttpFaults& f) { f.addField = E_INVALID_ARG; },
         {"failed: A specified input parameter is invalid.", "failed: A specified input parameter is invalid.",
          "data: ok", "completed"},
         true,
         false,
         false,
         "payload"},
        {"body rejected",
         [](VunaDevice::HttpFaults& f) { f.writeBody = E_BODY_SIZE_OUT_OF_RANGE; },
         {"failed: The submitted body size is out of range.", "data: ok", "completed"},
         true,
         true,
         true,
         ""},
        {"submission rejected",
         [](VunaDevice::HttpFaults& f) { f.submit = E_NO_RESPONSE; },
         {"failed: There was no response."},
         false,
         false,
         false,
         ""},
    };
    AnswerEveryRequest(200, "ok");
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.events.clear();
        const std::size_t requestsBefore = m_server->GetRequests().size();

        // Reset before injecting so a switch from the previous case does not carry over, and again
        // after Start so the probe below runs without faults.
        VunaDevice::Network::ResetFaults();
        c.inject(VunaDevice::Network::Faults());
        RefPtr<Transaction> transaction = OpenFullRequest();
        transaction->Start(false);
        const Events duringStart = m_recorder.events;
        VunaDevice::Network::ResetFaults();

        // Submitted cases carry two trailing events from the answer: "every header field rejected"
        // has four expected events, two of which must be heard during Start.
        const std::size_t failures = c.submitted ? c.expected.size() - 2 : c.expected.size();
        EXPECT_EQ(Events(c.expected.begin(), c.expected.begin() + failures), duringStart);
        if (c.submitted) {
            ASSERT_TRUE(RunUntil([this] { return m_recorder.events.back() == "completed"; }));
        }
        EXPECT_EQ(c.expected, m_recorder.events);

        // A good request after it: the server then has seen the failed one
        // only if it was submitted.
        m_recorder.events.clear();
        // The server's count goes up by two when the failed request was submitted and by one when
        // it was not, so the probe shows whether the failed one reached the server.
        RefPtr<Transaction> probe = Open("/probe");
        probe->Start(false);
        ASSERT_TRUE(RunToEnd());
        const std::vector<ReceivedRequest>& requests = m_server->GetRequests();
        ASSERT_EQ(requestsBefore + (c.submitted ? 2 : 1), requests.size());
        EXPECT_EQ("/probe", requests.back().target);
        if (c.submitted) {
            const ReceivedRequest& full = requests[requestsBefore];
            EXPECT_EQ("/full", full.target);
            EXPECT_EQ(c.firstFieldSent, full.Field("X-A") == "first");
            EXPECT_EQ(c.secondFieldSent, full.Field("X-B") == "second");
            EXPECT_EQ(c.bodySent, full.body);
        }
    }
}

TEST_F(TransactionTest, AnEmptyBodyIsNeverWrittenIntoThePlatformRequest)
{
    AnswerEveryRequest(200, "ok");
    // No failure event appears, so the request without a body never reached the body-writing step.
    VunaDevice::Network::Faults().writeBody = E_BODY_SIZE_OUT_OF_RANGE;  // would fail any body written
    RefPtr<Transaction> transaction = Open("/plain");
    transaction->Start(false);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ((Events{"data: ok", "completed"}), m_recorder.events);
}

// Known codes map to fixed text; any other is printed as an unsigned decimal, so 0xFFFFFFFF gives
// 4294967295, not -1, and 0xA0000001 gives 2684354561. Submission fails within Start, so each case
// expects only the failure.
TEST_F(TransactionTest, ResultCodesBecomeFixedMessagesOrTheUnsignedCode)
{
    const struct {
        result code;
        const char* message;
    } cases[] = {
        {E_INVALID_SESSION, "Invalid session handle."},
        {E_TIMEOUT, "Attempt to connect timed out."},
        {E_CONNECTION_RESET, "The network connection has been reset."},
        {E_NOT_CONSTRUCTED, "This instance has not been constructed yet."},
        {0xA0000001, "Error code 2684354561"},
        {E_INVALID_STATE, "Error code 2684356471"},
        {0xFFFFFFFF, "Error code 4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_recorder.events.clear();
        // Each case overwrites the same switch, so there is no reset within the loop; TearDown
        // resets the faults at the end.
        VunaDevice::Network::Faults().submit = c.code;
        RefPtr<Transaction> transaction = Open("/code");
        transaction->Start(false);
        EXPECT_EQ(Events{std::string("failed: ") + c.message}, m_recorder.events);
    }
}

TEST_F(TransactionTest, CallbacksReplaceTheDelegate)
{
    AnswerEveryRequest(200, "body");
    Events heard;
    RefPtr<Transaction> transaction = Open("/callbacks");
    Transaction* expected = transaction.get();
    // Comparing with expected checks that the callbacks receive the transaction itself; the
    // recorder delegate must hear nothing once callbacks are set.
    transaction->SetDataCB([&heard, expected](Transaction* t, const std::string& data) {
        heard.push_back((t == expected ? "data: " : "stranger data: ") + data);
    });
    transaction->SetCompletionCB(
        [&heard, expected](Transaction* t) { heard.push_back(t == expected ? "completed" : "stranger completed"); });
    transaction->Start(false);
    ASSERT_TRUE(RunUntil([&heard] { return heard.size() == 2; }));
    EXPECT_EQ((Events{"data: body", "completed"}), heard);
    EXPECT_TRUE(m_recorder.events.empty());

    heard.clear();
    // The same transaction is started a second time, and a failure callback set after the first
    // run also takes precedence over the delegate.
    VunaDevice::Network::Faults().openTransactionFails = true;
    transaction->SetFailureCB(
        [&heard](Transaction*, const std::string& reason) { heard.push_back("failed: " + reason); });
    transaction->Start(false);
    EXPECT_EQ(Events{"failed: Transaction creation error"}, heard);
    EXPECT_TRUE(m_recorder.events.empty());
}

TEST_F(TransactionTest, FetchTimeIsTheTickDifferenceTimesTheSingleMillisecondFactor)
{
    HoldEveryRequest();
    const struct {
        int elapsedMs;
        bool aborted;
        float seconds;
    } cases[] = {{1500, false, 1.5000001f}, {2000, false, 2.0f}, {0, false, 0.0f}, {2000, true, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        SCOPED_TRACE(c.aborted ? "aborted" : "completed");
        m_recorder.events.clear();
        m_held.clear();
        RefPtr<Transaction> transaction = Open("/timed");
        EXPECT_EQ(0.0f, transaction->GetFetchTime());
        transaction->Start(false);
        ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));
        // The virtual clock moves only between the request reaching the server and the answer, so
        // the whole measured time comes from this step.
        DeviceClock::Advance(c.elapsedMs);
        if (c.aborted) {
            m_held[0]->Reset();
        } else {
            m_held[0]->Respond(200, "late");
        }
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(c.aborted ? "failed: The network connection has been reset." : "completed", m_recorder.events.back());
        EXPECT_EQ(c.seconds, transaction->GetFetchTime());
    }
}

// Drops its reference to the transaction in the notification it is told to.
class Dropper : public Tavro::http::Transaction::Delegate {
public:
    enum class DropIn { Failure, Data, Completion };
    explicit Dropper(DropIn when) : m_when(when) {}

    void TransactionCompleted(Transaction*) override { Heard("completed", DropIn::Completion); }
    void TransactionFailed(Transaction*, const std::string& reason) override
    {
        Heard("failed: " + reason, DropIn::Failure);
    }
    void TransactionDataReceived(Transaction*, const std::string& data) override
    {
        Heard("data: " + data, DropIn::Data);
    }

    RefPtr<Transaction> held;
    Events events;

private:
    void Heard(const std::string& event, DropIn kind)
    {
        events.push_back(event);
        if (kind == m_when) {
            held.reset();
        }
    }
    DropIn m_when;
};

TEST_F(TransactionTest, ReceiverMayDropTheLastReferenceInsideAFailureDuringStart)
{
    AnswerEveryRequest(200, "ok");
    Dropper dropper(Dropper::DropIn::Failure);
    dropper.held = OpenFullRequest();
    dropper.held->SetDelegate(&dropper);
    WeakPtrBase watch;
    watch.InitWeak(dropper.held.get());

    VunaDevice::Network::Faults().addField = E_INVALID_ARG;  // both fields fail; Start goes on after each
    // A raw pointer is used for the call, because held is emptied inside Start by the first
    // failure notification.
    Transaction* transaction = dropper.held.get();
    transaction->Start(false);

    // The second failure is still heard after the last outside reference went away, so the
    // transaction survives until Start returns and is destroyed then.
    EXPECT_EQ(nullptr, watch.Get()) << "destroyed once Start let go of itself";
    EXPECT_EQ(
        (Events{"failed: A specified input parameter is invalid.", "failed: A specified input parameter is invalid."}),
        dropper.events);
    // The request was still submitted, so the server's answer would give more events if anything
    // survived.
    TavroTest::DrainEventLoop();
    EXPECT_EQ(2u, dropper.events.size()) << "nothing arrives once destroyed";
}

TEST_F(TransactionTest, ReceiverMayDropTheLastReferenceInsideAnyEventNotification)
{
    AnswerEveryRequest(200, "ok");
    const struct {
        Dropper::DropIn when;
        bool incremental;
        Events expected;
    } cases[] = {
        {Dropper::DropIn::Completion, false, {"data: ok", "completed"}},
        {Dropper::DropIn::Data, false, {"data: ok", "completed"}},
        {Dropper::DropIn::Data, true, {"data: ok"}},
    };
    for (const auto& c : cases) {
        Dropper dropper(c.when);
        dropper.held = Open("/drop");
        dropper.held->SetDelegate(&dropper);
        WeakPtrBase watch;
        watch.InitWeak(dropper.held.get());
        dropper.held->Start(c.incremental);
        // Waits on a weak reference until the transaction is destroyed, then drains so that any
        // late event would show up in the list.
        ASSERT_TRUE(RunUntil([&watch] { return watch.Get() == nullptr; }));
        TavroTest::DrainEventLoop();
        EXPECT_EQ(c.expected, dropper.events);
    }
}

TEST_F(TransactionTest, CancelOrDroppingARunningTransactionStopsItSilently)
{
    HoldEveryRequest();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "drop");
        m_held.clear();
        RefPtr<Transaction> transaction = Open("/held");
        transaction->Start(false);
        ASSERT_TRUE(RunUntil([this] { return m_held.size() == 1; }));

        if (cancel) {
            // A second Cancel must do nothing, neither notifying nor failing.
            transaction->Cancel();
            transaction->Cancel();  // nothing left to cancel
        } else {
            transaction.reset();
        }
        const std::shared_ptr<ServerConnection> exchange = m_held[0];
        // Either way the client closes its end, which WatchPeer in the server sees; an answer
        // after that must not reach the recorder.
        ASSERT_TRUE(RunUntil([&exchange] { return exchange->IsPeerClosed(); })) << "the connection was dropped";
        exchange->Respond(200, "too late");
        TavroTest::DrainEventLoop();
        EXPECT_TRUE(m_recorder.events.empty());
    }
}

}  // namespace
