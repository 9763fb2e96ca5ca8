#pragma once
// A scriptable HTTP server on 127.0.0.1 for the transport tests. It runs on
// the platform's event loop, so it makes progress only while the test drives
// the loop. Each accepted connection reads one request and hands it to the
// test's handler as an Exchange, through which the test answers well, badly,
// piece by piece, or not at all.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TavroTest {

struct ReceivedRequest {
    std::string method;
    std::string target;  // path and query, as sent
    std::string head;    // the request line and every header line
    std::string body;
};

class TestHttpServer {
public:
    class Exchange;
    typedef std::function<void(const std::shared_ptr<Exchange>&)> Handler;

    // Listens on a free port; by default every request gets 200 with an empty body.
    TestHttpServer();
    // Closes the listener and every connection.
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string GetAddress() const;
    void SetHandler(Handler handler);
    const std::vector<ReceivedRequest>& GetRequests() const;
    // Drops the requests kept so far, so that a long run stays flat in memory.
    void ForgetRequests();
    void Stop();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

class TestHttpServer::Exchange {
public:
    struct State;
    explicit Exchange(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    const ReceivedRequest& GetRequest() const;

    // Writes go out in order, one after the other.
    void Write(const std::string& bytes);
    // A complete answer with Content-Length, then a clean close.
    void Respond(int status, const std::string& body);
    // After the queued writes: close cleanly, or abortively (the client sees a reset).
    void Close();
    void Reset();

    // Bytes whose writing has completed.
    std::size_t GetBytesWritten() const;
    // The client closed its end (it gave up or was cancelled).
    bool IsPeerClosed() const;

private:
    std::shared_ptr<State> m_state;
};

// Runs the event loop until done() holds, waiting at most about maxWaitMs of
// real time for network events. Returns done().
bool RunUntil(const std::function<bool()>& done, int maxWaitMs = 5000);
// Runs what is ready now, a few rounds, without waiting.
void DrainEventLoop();

}  // namespace TavroTest
