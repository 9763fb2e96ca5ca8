/*
 * Tests Connection against a local test server. Init builds a session for an http address, Open
 * returns an unstarted GET transaction, and Reset or destroying the Connection drops the session.
 * Without a session, a transaction from Open fails only when started, reporting "Transaction
 * creation error" to its delegate. The server's handler either answers or holds a request open,
 * and RunUntil pumps the event loop until its condition holds, so the cases can cut a running
 * transaction off mid-exchange.
 */
#include "Connection.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RefCounted.h"
#include "RefPtr.h"
#include "Request.h"
#include "Transaction.h"
#include "http/NetworkTest.h"
#include "vuna/base/String.h"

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

// The recorder's event strings in the order they arrived.
typedef std::vector<std::string> Events;

class ConnectionTest : public TavroTest::NetworkTest {
protected:
    // m_connection is destroyed before NetworkTest::TearDown runs.
    void TearDown() override
    {
        m_connection.reset();
        NetworkTest::TearDown();
    }

    // Starts a transaction that the server holds unanswered.
    RefPtr<Transaction> StartHeld()
    {
        // Keeping a shared_ptr to the server side leaves the exchange open and unanswered.
        m_server->SetHandler([this](ServerConnection& connection, const ReceivedRequest&) {
            m_held.push_back(connection.shared_from_this());
        });
        RefPtr<Transaction> transaction = m_connection->Open(Url("/held"));
        transaction->SetDelegate(&m_recorder);
        transaction->Start(false);
        // Returns only once the server has actually received the request.
        EXPECT_TRUE(RunUntil([this] { return m_held.size() == 1; }));
        return transaction;
    }

    std::string HostAddress() const
    {
        // Each UTF-16 unit is narrowed to one char, which keeps ASCII addresses intact.
        const std::u16string address = m_connection->GetSession()->GetHostAddress().ToU16String();
        return std::string(address.begin(), address.end());
    }

    // Each test starts with a fresh Connection on which Init has not been called.
    std::unique_ptr<Connection> m_connection{new Connection()};
    TavroTest::EventRecorder m_recorder;
    std::vector<std::shared_ptr<ServerConnection>> m_held;
};

TEST_F(ConnectionTest, OpenGivesAnUnstartedGetForTheUriWithoutBodyOrFields)
{
    ASSERT_EQ(E_SUCCESS, m_connection->Init(SessionAddress()));
    const std::string uri = Url("/rest/ad/xml?a=sdkconfigxml");
    RefPtr<Transaction> transaction = m_connection->Open(uri);

    ASSERT_TRUE(transaction);
    // unique() shows the Connection keeps no reference of its own to the transaction it opened.
    EXPECT_TRUE(transaction.unique());
    const RefPtr<Request>& request = transaction->GetRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(uri, request->GetUri());
    EXPECT_EQ(Request::METHOD_GET, request->GetMethod());
    EXPECT_EQ("", request->GetBody());
    EXPECT_TRUE(request->GetHeaders().empty());
    // The event loop is drained so any request sent by Open alone would have reached the server.
    TavroTest::DrainEventLoop();
    EXPECT_TRUE(m_server->GetRequests().empty()) << "not started";
}

TEST_F(ConnectionTest, WithoutAUsableSessionTransactionsFailToStartCleanly)
{
    const struct {
        const char* name;
        const char* address;  // null: no Init at all
        result initResult;
    } cases[] = {
        {"never initialised", nullptr, E_SUCCESS},
        {"not an address", "no address", E_INVALID_ARG},
        {"not http", "ftp://127.0.0.1/openls", E_INVALID_ARG},
        {"empty", "", E_INVALID_ARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Connection per case keeps a session from an earlier case from carrying over.
        m_connection.reset(new Connection());
        m_recorder.events.clear();
        if (c.address != nullptr) {
            EXPECT_EQ(c.initResult, m_connection->Init(c.address));
        }
        EXPECT_EQ(nullptr, m_connection->GetSession());
        RefPtr<Transaction> transaction = m_connection->Open(Url("/nowhere"));
        ASSERT_TRUE(transaction);
        transaction->SetDelegate(&m_recorder);
        transaction->Start(false);
        // Open still returned a transaction; the failure surfaces only at Start, through the
        // delegate.
        EXPECT_EQ(Events{"failed: Transaction creation error"}, m_recorder.events);
    }
}

TEST_F(ConnectionTest, InitBuildsASessionForTheAddressAndResetDiscardsIt)
{
    TestHttpServer other;
    AnswerEmpty(other);
    ASSERT_EQ(E_SUCCESS, m_connection->Init(SessionAddress()));
    EXPECT_EQ(SessionAddress(), HostAddress());

    m_connection->Reset();
    EXPECT_EQ(nullptr, m_connection->GetSession());

    // Init is accepted again after Reset and targets the new address.
    ASSERT_EQ(E_SUCCESS, m_connection->Init(other.GetAddress() + "/openls"));
    EXPECT_EQ(other.GetAddress() + "/openls", HostAddress());

    // The new session carries requests.
    RefPtr<Transaction> transaction = m_connection->Open(other.GetAddress() + "/after-reset");
    transaction->SetDelegate(&m_recorder);
    transaction->Start(false);
    ASSERT_TRUE(RunUntil([this] { return m_recorder.Finished(); }));
    // "data: " with nothing after it is the empty answer, followed by completion.
    EXPECT_EQ((Events{"data: ", "completed"}), m_recorder.events);
    ASSERT_EQ(1u, other.GetRequests().size());
    EXPECT_EQ("/after-reset", other.GetRequests()[0].target);
}

TEST_F(ConnectionTest, ARunningTransactionOutlivingItsSessionStopsSilentlyAndStaysSafe)
{
    const struct {
        const char* name;
        bool destroyConnection;  // otherwise Reset
    } cases[] = {{"reset", false}, {"connection destroyed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_connection.reset(new Connection());
        m_held.clear();
        m_recorder.events.clear();
        ASSERT_EQ(E_SUCCESS, m_connection->Init(SessionAddress()));
        RefPtr<Transaction> transaction = StartHeld();
        ASSERT_EQ(1u, m_held.size());

        if (c.destroyConnection) {
            // Replacing the Connection destroys the old one while the transaction still holds a
            // reference.
            m_connection.reset(new Connection());
        } else {
            m_connection->Reset();
        }
        const std::shared_ptr<ServerConnection> exchange = m_held[0];
        // The server sees its peer close, which shows the client cancelled the exchange.
        ASSERT_TRUE(RunUntil([&exchange] { return exchange->IsPeerClosed(); })) << "its I/O was cancelled";
        // The late answer must produce no delegate event for the cut-off transaction.
        exchange->Respond(200, "too late");
        TavroTest::DrainEventLoop();
        EXPECT_TRUE(m_recorder.events.empty());

        transaction->Cancel();
        // Starting the orphaned transaction again reports the creation error instead of sending
        // anything.
        transaction->Start(false);
        EXPECT_EQ(Events{"failed: Transaction creation error"}, m_recorder.events);
    }
}

// Resets the connection from inside the abort notification of its own transaction.
class Resetter : public Tavro::http::Transaction::Delegate {
public:
    // Only a reference is kept, so the Connection must outlive this delegate.
    explicit Resetter(Connection& connection) : m_connection(connection) {}
    void TransactionFailed(Transaction*, const std::string& reason) override
    {
        reasons.push_back(reason);
        // The session is dropped while its own transaction is still delivering this notification.
        m_connection.Reset();
    }
    std::vector<std::string> reasons;

private:
    Connection& m_connection;
};

TEST_F(ConnectionTest, ResetInsideAnAbortNotificationIsSafe)
{
    ASSERT_EQ(E_SUCCESS, m_connection->Init(SessionAddress()));
    m_server->SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
        // Content-Length promises 100 bytes but only 9 are sent before the reset, so the
        // transaction fails mid-body.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut short");
        connection.Reset();
    });
    Resetter resetter(*m_connection);
    RefPtr<Transaction> transaction = m_connection->Open(Url("/cut"));
    transaction->SetDelegate(&resetter);
    // A weak reference shows whether the transaction is freed once the last RefPtr goes.
    WeakPtrBase watch;
    watch.InitWeak(transaction.get());
    transaction->Start(false);

    ASSERT_TRUE(RunUntil([&resetter] { return !resetter.reasons.empty(); }));
    // Exactly one failure is reported, even though Reset ran inside it.
    EXPECT_EQ(std::vector<std::string>{"The network connection has been reset."}, resetter.reasons);
    EXPECT_EQ(nullptr, m_connection->GetSession());
    transaction.reset();
    // A null weak pointer means nothing else, neither the Connection nor its session, still holds
    // the transaction.
    EXPECT_EQ(nullptr, watch.Get());
}

}  // namespace
