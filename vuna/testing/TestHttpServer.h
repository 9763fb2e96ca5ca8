#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 that runs on the platform's event
// loop, so that a test drives client and server from one thread. It parses
// requests (head and Content-Length body), records them, and hands each one
// to the test's handler, which answers with whatever bytes it likes, piece
// by piece, now or later (keeping the connection), or not at all. With a
// TLS context it serves https. The one test server of the platform's, the
// library's and the tools' tests.
//
// It listens on 127.0.0.1 only, and a client cannot make it hold more than
// it allows: a request head over MAX_HEAD_BYTES, a Content-Length that is
// not a number or announces more than MAX_BODY_BYTES ends that connection
// with a reset (counted in GetEndedCount).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost { namespace asio {
class io_context;
namespace ssl {
class context;
}
}}  // namespace boost::asio

namespace VunaTest {

const std::size_t MAX_HEAD_BYTES = 64 * 1024;
const std::size_t MAX_BODY_BYTES = 64 * 1024 * 1024;

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string body;
    int connection = -1;  // index of the connection, in accept order

    // The value of the first field with this name (any case); empty when absent.
    std::string Field(const std::string& name) const;
    int CountFields(const std::string& name) const;
};

class TestHttpServer;

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    ~ServerConnection();
    // Writes after what is already queued.
    void Send(const std::string& bytes);
    // Writes piece again and again after what is queued, total bytes in all
    // (the last piece cut short), each once the one before is written: a
    // huge answer that takes no memory. It stops when the peer goes.
    void SendRepeated(const std::string& piece, std::size_t total);
    // A complete answer (Content-Length, Connection: close), then Close.
    void Respond(int status, const std::string& body);
    // Closes gracefully once everything queued is written.
    void Close();
    // Aborts with a TCP reset once everything queued is written (at once
    // when nothing is); bytes not yet read by the peer may be lost.
    void Reset();
    int GetIndex() const { return m_index; }
    // The request last read on this connection (empty before the first).
    const ReceivedRequest& GetRequest() const { return m_request; }
    // Bytes whose writing has completed.
    std::size_t GetBytesWritten() const;
    // Something queued is not written yet, and no write has failed.
    bool IsWriting() const;
    // The client closed its end (it gave up, or was cancelled) or the
    // connection failed.
    bool IsPeerClosed() const;

    struct Impl;  // the socket and its TLS layer

private:
    friend class TestHttpServer;
    ServerConnection(TestHttpServer& server, int index);
    void Begin();
    void ReadRequest();
    void OnHead(std::size_t headBytes);
    void WriteNext();
    void Shut(bool reset);
    void Refuse();  // a request over the server's limits

    TestHttpServer* m_pServer;  // cleared when the server goes first
    int m_index;
    std::unique_ptr<Impl> m_impl;
    ReceivedRequest m_request;
};

struct TestServerOptions {
    boost::asio::ssl::context* tls = nullptr;  // not owned; serve https with it
    // Not owned; the platform's event loop when null. A server on a context
    // of its own may run on that context's thread (the benchmarks' blocking
    // clients): then only that thread touches it between construction and
    // destruction, and it is destroyed after the thread has stopped.
    boost::asio::io_context* context = nullptr;
    bool accept = true;  // false: listen but never accept
    int backlog = 16;
    bool readRequests = true;    // false: accept, then never read
    int receiveBufferBytes = 0;  // small values make a client's large write stall
    // A long run (the soak) accepts many thousands of connections: each new
    // one drops those that are over (closed by either side, nothing pending,
    // held by no one else). Their indexes are then gone for GetConnection.
    bool dropFinishedConnections = false;
    // Answers leave at once instead of waiting for the client's
    // acknowledgement of the last one (TCP_NODELAY): for timings.
    bool noDelay = false;
};

class TestHttpServer {
public:
    typedef std::function<void(ServerConnection&, const ReceivedRequest&)> Handler;
    typedef std::function<void(ServerConnection&)> AcceptHandler;

    explicit TestHttpServer(const TestServerOptions& options = TestServerOptions());
    ~TestHttpServer();  // closes the listener and every connection
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int GetPort() const { return m_port; }
    // "http://127.0.0.1:PORT" (https with a TLS context): where the server is.
    std::string GetAddress() const { return Url(""); }
    // "http://127.0.0.1:PORT" + path, or https with a TLS context; host
    // replaces 127.0.0.1 when given.
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

    // Answers each request; the default answers "200 OK" with body "ok".
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    void SetAcceptHandler(AcceptHandler handler) { m_acceptHandler = std::move(handler); }

    const std::vector<ReceivedRequest>& GetRequests() const { return m_requests; }
    // Drops the requests recorded so far, so that a long run stays flat in memory.
    void ForgetRequests() { m_requests.clear(); }
    int GetAcceptedCount() const { return m_accepted; }
    // Connections whose peer closed, or that failed (a rejected TLS handshake).
    int GetEndedCount() const { return m_ended; }
    ServerConnection& GetConnection(int index) { return *m_connections.at(index); }

    // A complete response with a Content-Length body.
    static std::string Response(int status, const std::string& body, const std::string& extraFields = "");

private:
    friend class ServerConnection;
    void Accept();
    void DropFinishedConnections();

    struct Listener;
    TestServerOptions m_options;
    std::shared_ptr<Listener> m_listener;  // shared with the pending accept
    int m_port = 0;
    Handler m_handler;
    AcceptHandler m_acceptHandler;
    std::map<int, std::shared_ptr<ServerConnection>> m_connections;  // by index
    int m_accepted = 0;
    std::vector<ReceivedRequest> m_requests;
    int m_ended = 0;
};

// A port of 127.0.0.1 on which nothing listens (bound, then given back):
// connections to it are refused.
int FreePort();

}  // namespace VunaTest
