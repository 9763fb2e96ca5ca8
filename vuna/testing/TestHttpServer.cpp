#include "TestHttpServer.h"

#include <algorithm>
#include <deque>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

#include "vuna/base/EventLoop.h"

namespace VunaTest {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Strips spaces and tabs from both ends; for example "  text/html \t" becomes "text/html", and an
// all-blank value becomes empty.
std::string Trim(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::string();
    }
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Splits the head on CRLF. The first non-empty line gives the method and target, taken between the
// first two spaces. Each later line becomes a field split at its first colon, with the value
// trimmed. For "GET /a HTTP/1.1\r\nHost: x\r\n\r\n" the result is method "GET", target "/a" and
// one field ("Host", "x"). Empty lines, such as the blank line that ends the head, are skipped.
ReceivedRequest ParseHead(const std::string& head)
{
    ReceivedRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = head.size();
        }
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        // Moving past the two CRLF bytes; on the last line this goes beyond head.size(), which
        // ends the loop.
        lineStart = lineEnd + 2;
        if (line.empty()) {
            continue;
        }
        if (first) {
            first = false;
            const std::size_t space1 = line.find(' ');
            const std::size_t space2 = line.find(' ', space1 + 1);
            request.method = line.substr(0, space1);
            request.target = line.substr(space1 + 1, space2 - space1 - 1);
            continue;
        }
        const std::size_t colon = line.find(':');
        request.fields.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return request;
}

// The length a Content-Length field announces (0 when there is none); false
// when it is not a number or more than a test server takes.
bool BodyLength(const std::string& text, std::size_t& length)
{
    length = 0;
    // Allowing only up to 12 digits keeps stoull from overflowing. A sign or any other character
    // fails the digit test, so "-1" and "1e3" are refused.
    if (text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    length = text.empty() ? 0 : static_cast<std::size_t>(std::stoull(text));
    // For example "67108865" parses but is one byte over MAX_BODY_BYTES, so the function returns
    // false.
    return length <= MAX_BODY_BYTES;
}

}  // namespace

// Fields are compared without regard to case, so "content-length" matches a Content-Length field.
// Only the first match is returned; CountFields is the way to detect repeated fields.
std::string ReceivedRequest::Field(const std::string& name) const
{
    for (const auto& field : fields) {
        if (boost::algorithm::iequals(field.first, name)) {
            return field.second;
        }
    }
    return std::string();
}

int ReceivedRequest::CountFields(const std::string& name) const
{
    int count = 0;
    for (const auto& field : fields) {
        count += boost::algorithm::iequals(field.first, name) ? 1 : 0;
    }
    return count;
}

// The per-connection transport and queue state. Only the event loop's thread touches it, and it is
// reached through the owning ServerConnection.
struct ServerConnection::Impl {
    explicit Impl(tcp::socket s) : socket(std::move(s)) {}

    // Passes the TLS stream when there is one and the raw socket otherwise, so a single generic
    // lambda handles both http and https reads and writes.
    template <typename Fn>
    void WithStream(Fn&& fn)
    {
        if (tls) {
            fn(*tls);
        } else {
            fn(socket);
        }
    }

    tcp::socket socket;
    // The stream wraps the socket by reference, so it must not outlive the socket member declared
    // before it.
    std::unique_ptr<ssl::stream<tcp::socket&>> tls;
    // Holds bytes read but not yet consumed. It can hold more than one request, because read_until
    // may read past the end of the head and a client may pipeline requests.
    std::string input;
    // The front string is the one being written. It stays in the queue until its write completes,
    // because asio::buffer refers to its storage.
    std::deque<std::string> output;
    // At most one async_write is in flight; this flag makes WriteNext wait for the current one to
    // finish.
    bool writing = false;
    bool closeWhenWritten = false;
    bool resetWhenWritten = false;
    bool shut = false;
    bool peerClosed = false;
    bool writeFailed = false;
    // Counts only writes that completed, and is added to in whole queue entries.
    std::size_t written = 0;
    std::string repeated;          // SendRepeated's piece,
    std::size_t repeatedLeft = 0;  // and how much of it is still to go
};

struct TestHttpServer::Listener {
    explicit Listener(asio::io_context& context) : acceptor(context) {}
    tcp::acceptor acceptor;
    TestHttpServer* pServer = nullptr;  // cleared when the server goes
};

ServerConnection::ServerConnection(TestHttpServer& server, int index) : m_pServer(&server), m_index(index) {}

ServerConnection::~ServerConnection() = default;

void ServerConnection::Begin()
{
    if (m_impl->shut || m_pServer == nullptr) {
        return;
    }
    if (m_pServer->m_options.tls == nullptr) {
        ReadRequest();
        return;
    }
    // The handshake is started before any read, because HTTP bytes arrive only after TLS is
    // established.
    m_impl->tls.reset(new ssl::stream<tcp::socket&>(m_impl->socket, *m_pServer->m_options.tls));
    auto self = shared_from_this();
    m_impl->tls->async_handshake(ssl::stream_base::server, [self](const error_code& ec) {
        if (self->m_pServer == nullptr || self->m_impl->shut) {
            return;
        }
        // A failed handshake counts as an ended connection and resets the socket; reading never
        // starts.
        if (ec) {
            ++self->m_pServer->m_ended;  // the client turned the certificate down
            self->Shut(true);
            return;
        }
        self->ReadRequest();
    });
}

void ServerConnection::ReadRequest()
{
    auto self = shared_from_this();
    // The lambda runs synchronously inside WithStream, so capturing self by reference is enough.
    // The completion handler copies self, which keeps the connection alive while the read is
    // pending.
    m_impl->WithStream([this, &self](auto& stream) {
        // The dynamic buffer's limit is MAX_HEAD_BYTES. If the limit fills before "\r\n\r\n"
        // arrives, read_until fails with not_found. The returned headBytes counts up to and
        // including that terminator.
        asio::async_read_until(stream, asio::dynamic_buffer(m_impl->input, MAX_HEAD_BYTES), "\r\n\r\n",
                               [self](const error_code& ec, std::size_t headBytes) {
                                   if (self->m_pServer == nullptr) {
                                       return;
                                   }
                                   if (ec == asio::error::not_found) {
                                       self->Refuse();  // a head that never ends
                                       return;
                                   }
                                   if (ec) {
                                       // operation_aborted comes from this side closing the
                                       // socket, in Shut(true) or the destructor, so it is not
                                       // counted as the peer ending the connection.
                                       if (ec != asio::error::operation_aborted) {
                                           self->m_impl->peerClosed = true;
                                           ++self->m_pServer->m_ended;
                                       }
                                       return;
                                   }
                                   self->OnHead(headBytes);
                               });
    });
}

void ServerConnection::OnHead(std::size_t headBytes)
{
    // The connection index is stamped on the request so tests can tell which connection carried
    // it.
    auto request = std::make_shared<ReceivedRequest>(ParseHead(m_impl->input.substr(0, headBytes)));
    request->connection = m_index;
    std::size_t length = 0;
    if (!BodyLength(request->Field("Content-Length"), length)) {
        Refuse();
        return;
    }
    auto self = shared_from_this();
    // Cuts the body out of input and erases head and body, leaving any pipelined bytes for the
    // next read. The request is recorded in the server and on the connection before the handler
    // runs, so the handler already sees it in GetRequests. With no handler set, the default answer
    // is 200 "ok".
    auto finish = [self, request, headBytes, length] {
        request->body = self->m_impl->input.substr(headBytes, length);
        self->m_impl->input.erase(0, headBytes + length);
        TestHttpServer* server = self->m_pServer;
        server->m_requests.push_back(*request);
        self->m_request = *request;
        if (server->m_handler) {
            server->m_handler(*self, *request);
        } else {
            self->Send(TestHttpServer::Response(200, "ok"));
        }
        // Reading goes on after a close of our side, to see the client's.
        if (self->m_pServer != nullptr && self->m_impl->socket.is_open()) {
            self->ReadRequest();
        }
    };
    // For example, headBytes 100 with 150 bytes buffered and a length of 80 gives buffered 50, so
    // exactly 30 more bytes are read before finish runs.
    const std::size_t buffered = m_impl->input.size() - headBytes;
    if (buffered >= length) {
        finish();
        return;
    }
    m_impl->WithStream([this, &finish, length, buffered, &self](auto& stream) {
        asio::async_read(stream, asio::dynamic_buffer(m_impl->input), asio::transfer_exactly(length - buffered),
                         [self, finish](const error_code& ec, std::size_t) {
                             if (self->m_pServer == nullptr) {
                                 return;
                             }
                             if (ec) {
                                 self->m_impl->peerClosed = true;
                                 ++self->m_pServer->m_ended;
                                 return;
                             }
                             finish();
                         });
    });
}

void ServerConnection::Send(const std::string& bytes)
{
    if (m_impl->shut) {
        return;
    }
    m_impl->output.push_back(bytes);
    WriteNext();
}

void ServerConnection::WriteNext()
{
    if (m_impl->writing || m_impl->shut) {
        return;
    }
    // Repeated data is drawn one piece at a time, and only when nothing else is queued. For a
    // 1000-byte piece with a total of 2500, the pieces sent are 1000, 1000 and the final 500
    // bytes.
    if (m_impl->output.empty() && m_impl->repeatedLeft > 0) {
        const std::size_t size = std::min(m_impl->repeated.size(), m_impl->repeatedLeft);
        m_impl->output.push_back(m_impl->repeated.substr(0, size));
        m_impl->repeatedLeft -= size;
    }
    // Close and Reset only set a flag; the actual shutdown happens here, once the queue and any
    // repeated data are exhausted.
    if (m_impl->output.empty()) {
        if (m_impl->resetWhenWritten || m_impl->closeWhenWritten) {
            Shut(m_impl->resetWhenWritten);
        }
        return;
    }
    m_impl->writing = true;
    auto self = shared_from_this();
    m_impl->WithStream([this, &self](auto& stream) {
        asio::async_write(stream, asio::buffer(m_impl->output.front()), [self](const error_code& ec, std::size_t) {
            self->m_impl->writing = false;
            // After a failed write the writing flag stays false but nothing re-arms WriteNext, so
            // no further bytes go out and IsWriting returns false.
            if (ec) {
                self->m_impl->writeFailed = true;
                return;
            }
            // This check comes after clearing the flag and before touching the server-linked
            // state, because the destructor may have run while the write was pending.
            if (self->m_pServer == nullptr) {
                return;
            }
            self->m_impl->written += self->m_impl->output.front().size();
            self->m_impl->output.pop_front();
            self->WriteNext();
        });
    });
}

void ServerConnection::SendRepeated(const std::string& piece, std::size_t total)
{
    // An empty piece is ignored. It would push empty strings and never reduce repeatedLeft, so
    // writing would never finish.
    if (m_impl->shut || piece.empty()) {
        return;
    }
    m_impl->repeated = piece;
    m_impl->repeatedLeft = total;
    WriteNext();
}

void ServerConnection::Close()
{
    m_impl->closeWhenWritten = true;
    WriteNext();
}

void ServerConnection::Respond(int status, const std::string& body)
{
    Send(TestHttpServer::Response(status, body, "Connection: close\r\n"));
    Close();
}

void ServerConnection::Reset()
{
    m_impl->resetWhenWritten = true;
    WriteNext();
}

void ServerConnection::Refuse()
{
    m_impl->peerClosed = true;
    // Refuse counts as an ended connection and then resets it, as a rejected handshake does.
    ++m_pServer->m_ended;
    Shut(true);
}

std::size_t ServerConnection::GetBytesWritten() const
{
    return m_impl->written;
}

bool ServerConnection::IsWriting() const
{
    return !m_impl->shut && !m_impl->writeFailed && (!m_impl->output.empty() || m_impl->repeatedLeft > 0);
}

bool ServerConnection::IsPeerClosed() const
{
    return m_impl->peerClosed;
}

// Setting shut first makes Shut idempotent and makes Send, SendRepeated and WriteNext do nothing
// afterwards.
void ServerConnection::Shut(bool reset)
{
    if (m_impl->shut) {
        return;
    }
    m_impl->shut = true;
    error_code ignored;
    if (reset) {
        // A linger of zero seconds followed by close sends a TCP reset instead of a FIN. Pending
        // reads and writes complete with operation_aborted.
        m_impl->socket.set_option(asio::socket_base::linger(true, 0), ignored);
        m_impl->socket.close(ignored);
        return;
    }
    // Only our side ends: the read that is pending sees the client's close.
    m_impl->socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// Binding to port 0 lets the system choose a free port, which local_endpoint then reports.
// reuse_address and the receive buffer size must be set between open and bind; the buffer size
// must also be set before listen.
TestHttpServer::TestHttpServer(const TestServerOptions& options)
    : m_options(options),
      m_listener(
          new Listener(options.context != nullptr ? *options.context : Osp::Base::Runtime::EventLoop::GetContext()))
{
    m_listener->pServer = this;
    tcp::acceptor& acceptor = m_listener->acceptor;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    if (options.receiveBufferBytes > 0) {
        // Accepted sockets inherit it; set before listening so the window starts small.
        acceptor.set_option(asio::socket_base::receive_buffer_size(options.receiveBufferBytes));
    }
    acceptor.bind(endpoint);
    acceptor.listen(options.backlog);
    m_port = acceptor.local_endpoint().port();
    // With accept off, connections wait in the backlog, up to options.backlog of them, and are
    // never taken.
    if (options.accept) {
        Accept();
    }
}

TestHttpServer::~TestHttpServer()
{
    // Clearing pServer first makes the pending accept completion, which still holds the listener,
    // return without touching this server.
    m_listener->pServer = nullptr;
    error_code ignored;
    m_listener->acceptor.close(ignored);
    for (const auto& entry : m_connections) {
        const std::shared_ptr<ServerConnection>& connection = entry.second;
        // Each connection is detached from the server and marked shut before its socket closes, so
        // the aborted completions that follow return early and nothing more is sent.
        connection->m_pServer = nullptr;
        connection->m_impl->shut = true;
        connection->m_impl->socket.close(ignored);
    }
}

void TestHttpServer::Accept()
{
    std::shared_ptr<Listener> listener = m_listener;
    // The lambda holds the listener, not the server, so the listener outlives the server for as
    // long as an accept is pending. An error, such as the acceptor closing in the destructor, ends
    // the accept chain.
    listener->acceptor.async_accept([listener](const error_code& ec, tcp::socket socket) {
        if (ec || listener->pServer == nullptr) {
            return;
        }
        TestHttpServer& server = *listener->pServer;
        if (server.m_options.dropFinishedConnections) {
            // Finished connections are dropped before the new one is added, so the new connection
            // is never a candidate.
            server.DropFinishedConnections();
        }
        if (server.m_options.noDelay) {
            error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
        }
        // Indexes start at 0 and follow accept order; this index is the one a later GetConnection
        // takes.
        const int index = server.m_accepted++;
        std::shared_ptr<ServerConnection> connection(new ServerConnection(server, index));
        connection->m_impl.reset(new ServerConnection::Impl(std::move(socket)));
        server.m_connections.emplace(index, connection);
        // The accept handler runs before Begin, so it can act on the connection before any byte of
        // the request is read.
        if (server.m_acceptHandler) {
            server.m_acceptHandler(*connection);
        }
        if (server.m_options.readRequests) {
            connection->Begin();
        }
        // The next accept is armed only after this connection is set up, so exactly one accept is
        // ever pending.
        server.Accept();
    });
}

void TestHttpServer::DropFinishedConnections()
{
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        const ServerConnection& connection = *it->second;
        // Only the map holds it: no read, write or handshake is pending, and
        // no test keeps it to answer later.
        const bool over = connection.m_impl->shut || connection.m_impl->peerClosed;
        // erase returns the next iterator, so the loop advances without invalidating it.
        if (over && it->second.use_count() == 1) {
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TestHttpServer::Url(const std::string& path, const std::string& host) const
{
    return std::string(m_options.tls != nullptr ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

std::string TestHttpServer::Response(int status, const std::string& body, const std::string& extraFields)
{
    // Only 200 and 500 get their usual reason phrase; every other status is sent with the word
    // "Status".
    const char* reason = status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Status";
    // extraFields is inserted as given, so each field must end with CRLF, as Respond's
    // "Connection: close\r\n" does. For example, Response(404, "no") gives "HTTP/1.1 404
    // Status\r\nContent-Length: 2\r\n\r\nno".
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraFields + "\r\n" + body;
}

int FreePort()
{
    // The acceptor is bound but never listens, and it is closed before the port number is
    // returned.
    tcp::acceptor acceptor(Osp::Base::Runtime::EventLoop::GetContext());
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    const int port = acceptor.local_endpoint().port();
    acceptor.close();
    return port;
}

}  // namespace VunaTest
