/*
 * Gives the HTTP client tests a listener that logs each callback as an HttpEvent and gathers the
 * body, plus a fixture that wraps every test in cleared device network state. A test starts a
 * server with StartServer, makes a session with NewSession, hands a RecordingListener to Submit,
 * then runs the loop until the listener IsFinished. The listener's after hook lets a test act
 * inside a callback, even delete the transaction. Network settings and faults are global, so SetUp
 * and TearDown clear them on both sides of each test.
 */
#pragma once
// Shared by the HTTP client tests: a listener that records every event and
// the body, a fixture on the virtual clock with its own test server, and
// bounded loops that drive the event loop.

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include "RunLoop.h"
#include "TestHttpServer.h"
#include "base/VirtualTimeFixture.h"
#include "vuna/base/ByteBuffer.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Network.h"
#include "vuna/net/HttpSession.h"
#include "vuna/net/HttpTransaction.h"
#include "vuna/net/IHttpTransactionEventListener.h"

namespace VunaTest {

// The enumerators' order must stay in step with the NAMES table in operator<< below, which is
// indexed by the underlying value; None is what LastKind gives for an empty record.
enum class HttpEventKind { Header, Read, Completed, Aborted, Cert, None };

inline std::ostream& operator<<(std::ostream& os, HttpEventKind kind)
{
    // Printed names let gtest failure messages show a kind, as when a kind is streamed after an
    // EXPECT.
    static const char* const NAMES[] = {"Header", "Read", "Completed", "Aborted", "Cert", "None"};
    return os << NAMES[static_cast<int>(kind)];
}

// One callback as heard: value and r carry something only for the kinds named in their comments,
// and are 0 or E_SUCCESS for the rest.
struct HttpEvent {
    HttpEventKind kind;
    int value;  // header length, or bytes available
    result r;   // of an abort
};

// Keeps every callback in events in arrival order, so a test can check the exact sequence
// afterwards; the body is read as it comes, so body holds every byte delivered.
class RecordingListener : public Osp::Net::Http::IHttpTransactionEventListener {
public:
    void OnTransactionReadyToRead(Osp::Net::Http::HttpSession&, Osp::Net::Http::HttpTransaction& transaction,
                                  int availableBodyLen) override
    {
        // ReadBodyN hands the buffer over, so unique_ptr frees it; a null result adds no piece,
        // but the Read is still recorded.
        std::unique_ptr<Osp::Base::ByteBuffer> bytes(transaction.GetResponse()->ReadBodyN());
        if (bytes) {
            // Only the bytes from the position to the limit are copied; pieces keeps one string
            // per Read so tests can compare piece boundaries, such as one per chunk.
            pieces.emplace_back(reinterpret_cast<const char*>(bytes->GetPointer()) + bytes->GetPosition(),
                                static_cast<std::size_t>(bytes->GetRemaining()));
            body += pieces.back();
        }
        // Recorded after the body is extended, so an after hook already sees this piece in body.
        Record(transaction, {HttpEventKind::Read, availableBodyLen, E_SUCCESS});
    }
    void OnTransactionAborted(Osp::Net::Http::HttpSession&, Osp::Net::Http::HttpTransaction& transaction,
                              result r) override
    {
        Record(transaction, {HttpEventKind::Aborted, 0, r});
    }
    void OnTransactionReadyToWrite(Osp::Net::Http::HttpSession&, Osp::Net::Http::HttpTransaction&, int) override
    {
        // Every test supplies the request body before Submit, so this callback firing means the
        // client asked for more.
        ADD_FAILURE() << "bodies are written whole, there is nothing to ask for";
    }
    void OnTransactionHeaderCompleted(Osp::Net::Http::HttpSession&, Osp::Net::Http::HttpTransaction& transaction,
                                      int headerLen, bool authRequired) override
    {
        // Status and auth flag are taken at header time; they stay 0 and false when no head
        // arrives, as on an abort before any answer.
        status = transaction.GetResponse()->GetHttpStatusCode();
        this->authRequired = authRequired;
        Record(transaction, {HttpEventKind::Header, headerLen, E_SUCCESS});
    }
    void OnTransactionCompleted(Osp::Net::Http::HttpSession&, Osp::Net::Http::HttpTransaction& transaction) override
    {
        Record(transaction, {HttpEventKind::Completed, 0, E_SUCCESS});
    }
    void OnTransactionCertVerificationRequiredN(Osp::Net::Http::HttpSession&,
                                                Osp::Net::Http::HttpTransaction& transaction,
                                                Osp::Base::String* pCert) override
    {
        // The string is handed over with the call, so it is freed here; a null one leaves certPem
        // empty.
        std::unique_ptr<Osp::Base::String> owned(pCert);
        certPem.clear();
        if (owned) {
            for (char16_t c : owned->ToU16String()) {
                // Each UTF-16 unit is cut to its low byte, which leaves ASCII text such as PEM
                // unchanged.
                certPem.push_back(static_cast<char>(c));
            }
        }
        Record(transaction, {HttpEventKind::Cert, 0, E_SUCCESS});
    }

    // Finished means the last recorded event is Completed or Aborted; an empty record is not
    // finished.
    bool IsFinished() const
    {
        return !events.empty() &&
               (events.back().kind == HttpEventKind::Completed || events.back().kind == HttpEventKind::Aborted);
    }
    HttpEventKind LastKind() const { return events.empty() ? HttpEventKind::None : events.back().kind; }
    int Count(HttpEventKind kind) const
    {
        int count = 0;
        for (const HttpEvent& e : events) {
            count += e.kind == kind ? 1 : 0;
        }
        return count;
    }
    std::vector<HttpEventKind> Kinds() const
    {
        std::vector<HttpEventKind> kinds;
        for (const HttpEvent& e : events) {
            kinds.push_back(e.kind);
        }
        return kinds;
    }
    // The result of the abort, or E_SUCCESS when there was none.
    result AbortResult() const
    {
        // With more than one abort, only the first one's result is returned.
        for (const HttpEvent& e : events) {
            if (e.kind == HttpEventKind::Aborted) {
                return e.r;
            }
        }
        return E_SUCCESS;
    }

    std::vector<HttpEvent> events;
    std::vector<std::string> pieces;
    std::string body;
    std::string certPem;
    int status = 0;
    bool authRequired = false;
    // Runs after each event is recorded; it may delete the transaction.
    std::function<void(Osp::Net::Http::HttpTransaction&, HttpEventKind)> after;

private:
    // The event is stored before after runs, so it is on record even if the hook deletes the
    // transaction; calling after is the last step, so nothing here touches the transaction once
    // the hook returns.
    void Record(Osp::Net::Http::HttpTransaction& transaction, const HttpEvent& e)
    {
        events.push_back(e);
        if (after) {
            after(transaction, e.kind);
        }
    }
};

// Fixture on virtual time: DeviceClock moves only when a test advances it, so every time limit in
// these tests is crossed by hand.
class HttpClientTest : public VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // Global network state left by an earlier test is cleared before the drain, so nothing
        // queued runs under old settings.
        VunaDevice::Network::ResetSettings();
        VunaDevice::Network::ResetFaults();
        DrainEventLoop();
    }
    void TearDown() override
    {
        // The server goes first and the loop is drained, so its sockets close and the client's
        // completions run while the settings still hold; only then are settings cleared.
        m_server.reset();
        DrainEventLoop();
        VunaDevice::Network::ResetSettings();
        VunaDevice::Network::ResetFaults();
        VirtualTimeTest::TearDown();
    }

    // Replacing m_server destroys the previous server, so a reference returned earlier is invalid
    // after the next call; tests that loop start a new server each pass.
    TestHttpServer& StartServer(const TestServerOptions& options = TestServerOptions())
    {
        m_server.reset(new TestHttpServer(options));
        return *m_server;
    }

    std::unique_ptr<Osp::Net::Http::HttpSession> NewSession(const std::string& address)
    {
        std::unique_ptr<Osp::Net::Http::HttpSession> session(new Osp::Net::Http::HttpSession());
        // A failed Construct is reported, but the session is still returned and the test goes on
        // to fail at its own checks.
        EXPECT_EQ(E_SUCCESS, session->Construct(Osp::Base::String(address.c_str())));
        return session;
    }

    // Opens, fills and submits a transaction; null (with a test failure) when any step fails.
    std::unique_ptr<Osp::Net::Http::HttpTransaction>
    Submit(Osp::Net::Http::HttpSession& session, const std::string& uri, RecordingListener& listener,
           Osp::Net::Http::NetHttpMethod method = Osp::Net::Http::NET_HTTP_METHOD_GET)
    {
        std::unique_ptr<Osp::Net::Http::HttpTransaction> transaction(session.OpenTransactionN());
        if (!transaction) {
            ADD_FAILURE() << "OpenTransactionN failed";
            return nullptr;
        }
        // The listener must be attached before Submit, which refuses a transaction without one.
        EXPECT_EQ(E_SUCCESS, transaction->AddHttpTransactionListener(listener));
        EXPECT_EQ(E_SUCCESS, transaction->GetRequest()->SetUri(Osp::Base::String(uri.c_str())));
        EXPECT_EQ(E_SUCCESS, transaction->GetRequest()->SetMethod(method));
        EXPECT_EQ(E_SUCCESS, transaction->Submit());
        // A failing step above is recorded as a test failure, and the transaction is still
        // returned.
        return transaction;
    }

    // True once the client's time limit for its current step is armed at
    // delayMs from now (virtual time stands still, so the deadline says
    // which step the client is in).
    static bool HasDeadlineIn(std::int64_t delayMs)
    {
        // Compares only the earliest deadline: with ticks at 1000 and delayMs 7000, it is true
        // when the next deadline is 8000; an earlier timer elsewhere makes it false.
        return VunaDevice::DeviceClock::GetNextDeadline() == VunaDevice::DeviceClock::GetTicks() + delayMs;
    }

    // Owned by the fixture and destroyed at the start of TearDown.
    std::unique_ptr<TestHttpServer> m_server;
};

}  // namespace VunaTest
