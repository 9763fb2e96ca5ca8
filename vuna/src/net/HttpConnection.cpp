/*
 * Runs one HTTP or HTTPS connection on the event loop's I/O context through Boost.Asio and Beast.
 * HttpConnection is a thin front whose methods forward to a shared Impl. Each completion handler
 * captures a shared_ptr to Impl, so pending work keeps it alive after the front is gone, and each
 * one first checks closed to report E_USER_CANCELED. The caller drives the order: AsyncConnect
 * (resolve, connect, optional TLS handshake), AsyncSend, AsyncReadHead, then AsyncReadBody until
 * the message is done, taking each piece in between. Asio, Beast and OpenSSL errors reach the
 * caller's Handler as result codes, and exceptions while starting a step are posted to the loop as
 * E_OUT_OF_MEMORY.
 */
#include "HttpConnection.h"

#include <poll.h>

#include <array>
#include <exception>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/optional.hpp>

#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Bounds on what a server can make us hold: a head larger than this is not
// a head, and no single read grows the buffer past the limit.
constexpr std::size_t MAX_HEAD_BYTES = 64 * 1024;
// This is the flat_buffer's maximum size, so a read that would grow it further fails with
// buffer_overflow, which MapTransferError turns into E_OUT_OF_MEMORY.
constexpr std::size_t MAX_READ_BUFFER_BYTES = 1024 * 1024;
// Beast reads into the free room of the buffer, at least 512 and at most
// 64 KiB at a time: room made up front lets one read take what a 64 KiB
// socket read can give.
constexpr std::size_t READ_ROOM_BYTES = 64 * 1024;

// These errors mean the peer went away mid-exchange; OnHandshake and MapTransferError both report
// them as E_CONNECTION_RESET.
bool IsConnectionLoss(const error_code& ec)
{
    return ec == asio::error::eof || ec == http::error::end_of_stream || ec == http::error::partial_message ||
           ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
           ec == asio::error::broken_pipe || ec == asio::error::not_connected || ec == ssl::error::stream_truncated;
}

// Every resolve failure other than cancellation is E_NETWORK_UNAVAILABLE. That includes an empty
// result with no error, where ec is clear.
result MapResolveError(const error_code& ec)
{
    return ec == asio::error::operation_aborted ? E_USER_CANCELED : E_NETWORK_UNAVAILABLE;
}

result MapConnectError(const error_code& ec)
{
    if (ec == asio::error::operation_aborted) {
        return E_USER_CANCELED;
    }
    if (ec == asio::error::connection_refused || ec == asio::error::host_unreachable) {
        return E_HOST_UNREACHABLE;
    }
    if (ec == asio::error::timed_out) {
        return E_TIMEOUT;
    }
    return E_NETWORK_UNAVAILABLE;
}

// Checked in order: cancellation first, then loss of the peer, then the size limits that ReadHead
// and the buffer cap impose.
result MapTransferError(const error_code& ec)
{
    if (ec == asio::error::operation_aborted) {
        return E_USER_CANCELED;
    }
    if (IsConnectionLoss(ec)) {
        return E_CONNECTION_RESET;
    }
    if (ec == http::error::body_limit || ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        return E_OUT_OF_MEMORY;
    }
    if (ec == asio::error::network_down || ec == asio::error::network_unreachable) {
        return E_NETWORK_UNAVAILABLE;
    }
    if (ec == asio::error::timed_out) {
        return E_NO_RESPONSE;
    }
    // What is left is a peer that does not speak HTTP (or TLS) properly.
    return E_READ_FAILED;
}

// Returns an empty string when there is no certificate, the memory BIO cannot be made, or writing
// fails. The BIO is freed on every path after it is created.
std::string PemOf(X509* cert)
{
    std::string pem;
    if (cert == nullptr) {
        return pem;
    }
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) {
        return pem;
    }
    if (PEM_write_bio_X509(bio, cert) == 1) {
        char* data = nullptr;
        // BIO_get_mem_data points into the BIO's own memory, so the text is copied out before
        // BIO_free.
        const long size = BIO_get_mem_data(bio, &data);
        if (size > 0 && data != nullptr) {
            pem.assign(data, static_cast<std::size_t>(size));
        }
    }
    BIO_free(bio);
    return pem;
}

}  // namespace

// Shared by the front and by every pending handler; enable_shared_from_this lets each step hand a
// strong reference to its completion.
struct HttpConnection::Impl : std::enable_shared_from_this<HttpConnection::Impl> {
    Impl(const HttpUrl& url_, std::shared_ptr<ssl::context> tlsContext_)
        : url(url_), key(url_.ConnectionKey()), tlsContext(std::move(tlsContext_)),
          resolver(Osp::Base::Runtime::EventLoop::GetContext()), socket(Osp::Base::Runtime::EventLoop::GetContext()),
          buffer(MAX_READ_BUFFER_BYTES)
    {
        // The constructor argument only caps the buffer's size, and this reserve makes the read
        // room up front.
        buffer.reserve(READ_ROOM_BYTES);
    }

    // The TLS layer and the plain socket share every HTTP step.
    template <typename Fn>
    void WithStream(Fn&& fn)
    {
        // tls exists only after OnConnected has built it for a connection with a TLS context, so
        // earlier or plain use goes to the socket.
        if (tls) {
            fn(*tls);
        } else {
            fn(socket);
        }
    }

    // Failures found before any I/O still reach the handler from the loop.
    void PostResult(const Handler& done, result r)
    {
        try {
            // Posting rather than calling done keeps the handler from running inside the caller's
            // own call. If the post itself throws, only the log line remains and done is not
            // called.
            asio::post(Osp::Base::Runtime::EventLoop::GetContext(), [done, r] { done(r); });
        } catch (const std::exception& e) {
            AppLogException("Queueing a network result failed: %s", e.what());
        }
    }

    void Connect(const Handler& done);
    void OnResolved(const error_code& ec, const tcp::resolver::results_type& results, const Handler& done);
    void ConnectTo(const std::vector<tcp::endpoint>& endpoints, const Handler& done);
    void OnConnected(const error_code& ec, const Handler& done);
    void OnHandshake(const error_code& ec, const Handler& done);
    void ReadHead(const Handler& done);
    void OnHead(const error_code& ec, std::size_t bytes, const Handler& done);
    void ReadBody(std::size_t room, const Handler& done);
    void OnBody(error_code ec, std::size_t room, const Handler& done);
    void Close();

    HttpUrl url;
    std::string key;
    std::shared_ptr<ssl::context> tlsContext;
    tcp::resolver resolver;
    tcp::socket socket;
    std::unique_ptr<ssl::stream<tcp::socket&>> tls;
    boost::beast::flat_buffer buffer;
    boost::optional<http::response_parser<http::buffer_body>> parser;
    std::unique_ptr<std::uint8_t[]> piece;  // where the parser writes body bytes
    std::size_t pieceCapacity = 0;
    std::size_t pieceSize = 0;
    std::size_t headSize = 0;
    std::size_t maxBodyBytes = 0;
    bool headRequest = false;
    bool receivedInterim = false;
    bool closed = false;
    bool certRejected = false;
    std::string peerCertPem;
    std::string target;  // "host:port" connected to, after the device's routes
    // This is set only for a refused or unreachable connect and stays empty for any other failure.
    std::string connectFailure;
};

void HttpConnection::Impl::Connect(const Handler& done)
{
    // The device's own name server may send the name elsewhere.
    std::string host = url.host;
    // A configured route replaces both host and port. url.host stays unchanged and is still the
    // name TLS sends and checks the certificate against.
    unsigned short port = static_cast<unsigned short>(url.port);
    const std::map<std::string, Osp::Hooks::HostRoute>& routes = DeviceNetwork::Settings().hostRoutes;
    const auto route = routes.find(url.host);
    if (route != routes.end()) {
        host = route->second.host;
        port = route->second.port;
    }
    // IPv6 literals are bracketed, e.g. host ::1 and port 8080 give [::1]:8080.
    target = (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" + std::to_string(port);
    error_code ec;
    // A literal address skips the resolver and goes straight to ConnectTo as a single endpoint.
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (!ec) {
        ConnectTo({tcp::endpoint(address, port)}, done);
        return;
    }
    auto self = shared_from_this();
    resolver.async_resolve(host, std::to_string(port),
                           [self, done](const error_code& e, const tcp::resolver::results_type& results) {
                               self->OnResolved(e, results, done);
                           });
}

void HttpConnection::Impl::OnResolved(const error_code& ec, const tcp::resolver::results_type& results,
                                      const Handler& done)
{
    // closed is checked before ec, so a Close during resolution reports cancellation whatever the
    // resolver returned.
    if (closed) {
        done(E_USER_CANCELED);
        return;
    }
    if (ec || results.empty()) {
        AppLogDebug("Resolving %s failed: %s", url.host.c_str(), ec.message().c_str());
        done(MapResolveError(ec));
        return;
    }
    // The endpoints are copied into a plain vector so that ConnectTo serves both resolver results
    // and a literal address.
    std::vector<tcp::endpoint> endpoints;
    for (const auto& entry : results) {
        endpoints.push_back(entry.endpoint());
    }
    ConnectTo(endpoints, done);
}

void HttpConnection::Impl::ConnectTo(const std::vector<tcp::endpoint>& endpoints, const Handler& done)
{
    auto self = shared_from_this();
    // async_connect tries the endpoints in order and stops at the first that connects.
    asio::async_connect(socket, endpoints,
                        [self, done](const error_code& ec, const tcp::endpoint&) { self->OnConnected(ec, done); });
}

void HttpConnection::Impl::OnConnected(const error_code& ec, const Handler& done)
{
    if (closed) {
        done(E_USER_CANCELED);
        return;
    }
    if (ec) {
        AppLogDebug("Connecting to %s failed: %s", key.c_str(), ec.message().c_str());
        // Refused and unreachable share a result; the words tell them apart.
        if (ec == asio::error::connection_refused) {
            connectFailure = "the server at " + target + " refused the connection";
        } else if (ec == asio::error::host_unreachable) {
            connectFailure = "the host of " + target + " is unreachable";
        }
        done(MapConnectError(ec));
        return;
    }
    error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);  // requests go out in one piece anyway
    // Without a TLS context the connection is plain and ready at once.
    if (!tlsContext) {
        done(E_SUCCESS);
        return;
    }

    // The stream holds a reference to socket. tls is declared after socket in Impl, so it is
    // destroyed first.
    tls.reset(new ssl::stream<tcp::socket&>(socket, *tlsContext));
    error_code addressCheck;
    // make_address fails on a name, so addressCheck set means url.host is a name rather than a
    // literal address; only then is it sent as the server name.
    asio::ip::make_address(url.host, addressCheck);
    // Name-based virtual hosts pick their certificate by the name sent here.
    if (addressCheck && SSL_set_tlsext_host_name(tls->native_handle(), url.host.c_str()) != 1) {
        AppLogDebug("Setting the TLS server name %s failed.", url.host.c_str());
    }
    if (DeviceNetwork::Settings().verifyPeer) {
        tls->set_verify_mode(ssl::verify_peer);
        Impl* impl = this;  // the stream that keeps this callback belongs to impl
        // The callback runs for each certificate in the chain. host_name_verification passes the
        // chain's verdict through for issuers and checks the host name at the server's own
        // certificate.
        tls->set_verify_callback([impl](bool preverified, ssl::verify_context& context) {
            const bool accepted = ssl::host_name_verification(impl->url.host)(preverified, context);
            // Only the first rejection records the certificate. OnHandshake then reports
            // E_SERVICE_NOT_ALLOWED whatever error the handshake itself ends with.
            if (!accepted && !impl->certRejected) {
                impl->certRejected = true;
                // The server's own certificate, whichever link of its chain failed.
                impl->peerCertPem = PemOf(X509_STORE_CTX_get0_cert(context.native_handle()));
            }
            return accepted;
        });
    } else {
        tls->set_verify_mode(ssl::verify_none);
    }
    auto self = shared_from_this();
    tls->async_handshake(ssl::stream_base::client, [self, done](const error_code& e) { self->OnHandshake(e, done); });
}

void HttpConnection::Impl::OnHandshake(const error_code& ec, const Handler& done)
{
    if (closed) {
        done(E_USER_CANCELED);
        return;
    }
    if (certRejected) {
        AppLogDebug("The certificate of %s was rejected.", key.c_str());
        done(E_SERVICE_NOT_ALLOWED);
        return;
    }
    if (ec) {
        AppLogDebug("The TLS handshake with %s failed: %s", key.c_str(), ec.message().c_str());
        // Any other handshake error, such as a protocol mismatch, is E_READ_FAILED.
        done(IsConnectionLoss(ec) ? E_CONNECTION_RESET : E_READ_FAILED);
        return;
    }
    done(E_SUCCESS);
}

void HttpConnection::Impl::ReadHead(const Handler& done)
{
    // Each head gets a fresh parser, and emplace destroys the previous one, interim answers
    // included.
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(MAX_HEAD_BYTES));
    parser->body_limit(static_cast<std::uint64_t>(maxBodyBytes));
    // The answer to HEAD announces a body that never comes.
    parser->skip(headRequest);
    auto self = shared_from_this();
    // stream is either the TLS stream or the socket. self and done are taken by reference only to
    // be copied into the completion, which runs later.
    WithStream([this, &self, &done](auto& stream) {
        http::async_read_header(stream, buffer, *parser, [self, done](const error_code& ec, std::size_t bytes) {
            self->OnHead(ec, bytes, done);
        });
    });
}

void HttpConnection::Impl::OnHead(const error_code& ec, std::size_t bytes, const Handler& done)
{
    if (closed) {
        done(E_USER_CANCELED);
        return;
    }
    if (ec) {
        AppLogDebug("Reading the response head from %s failed: %s", key.c_str(), ec.message().c_str());
        done(MapTransferError(ec));
        return;
    }
    // bytes is what this head read consumed, so after an interim answer it holds the final head's
    // size only.
    headSize = bytes;
    const unsigned status = parser->get().result_int();
    // 101 is a final answer, so it ends the head read like any status from 200 up.
    if (status >= 100 && status < 200 && status != 101) {
        receivedInterim = true;  // "100 Continue" and the like: the real answer follows
        ReadHead(done);
        return;
    }
    done(E_SUCCESS);
}

void HttpConnection::Impl::ReadBody(std::size_t room, const Handler& done)
{
    // The piece buffer only grows, and a smaller room reuses it. After TakePiece hands it away,
    // the next read allocates a new one.
    if (!piece || pieceCapacity < room) {
        piece.reset(new std::uint8_t[room]);  // not zero-filled: the parser writes before anyone reads
        pieceCapacity = room;
    }
    pieceSize = 0;
    http::buffer_body::value_type& body = parser->get().body();
    body.data = piece.get();
    // The parser writes into body.data and counts body.size down, so OnBody learns what arrived
    // from what is left.
    body.size = room;
    body.more = true;
    auto self = shared_from_this();
    WithStream([this, &self, room, &done](auto& stream) {
        http::async_read_some(stream, buffer, *parser,
                              [self, room, done](error_code ec, std::size_t) { self->OnBody(ec, room, done); });
    });
}

void HttpConnection::Impl::OnBody(error_code ec, std::size_t room, const Handler& done)
{
    if (closed) {
        done(E_USER_CANCELED);
        return;
    }
    // A full piece buffer only means that the piece is ready.
    if (ec == http::error::need_buffer) {
        ec = {};
    }
    // A TLS server that marks the end of a body by closing often skips the
    // TLS goodbye; for such a body the close is still its end.
    if (ec == ssl::error::stream_truncated && parser->got_some() && parser->need_eof()) {
        ec = {};
        // put_eof with a cleared ec marks the message complete. If it fails, ec carries that
        // failure into the check below.
        parser->put_eof(ec);
    }
    if (ec) {
        AppLogDebug("Reading the response body from %s failed: %s", key.c_str(), ec.message().c_str());
        done(MapTransferError(ec));
        return;
    }
    // Example: room 4096 with 1000 bytes left unwritten gives a piece of 3096.
    pieceSize = room - parser->get().body().size;
    if (pieceSize == 0 && !parser->is_done()) {
        ReadBody(room, done);  // only chunk framing came in
        return;
    }
    // A finished message with an empty piece also succeeds, leaving pieceSize 0 and IsMessageDone
    // true.
    done(E_SUCCESS);
}

void HttpConnection::Impl::Close()
{
    // closed is set first so every completion from now on reports E_USER_CANCELED. Closing the
    // socket aborts pending operations on it, including those of tls, which runs over the same
    // socket.
    closed = true;
    error_code ignored;
    resolver.cancel();
    socket.close(ignored);
}

HttpConnection::HttpConnection(const HttpUrl& url, std::shared_ptr<ssl::context> tls)
    : m_impl(std::make_shared<Impl>(url, std::move(tls)))
{}

HttpConnection::~HttpConnection()
{
    // Pending handlers still hold Impl, so it lives on until they have run and reported
    // cancellation.
    Close();
}

std::shared_ptr<ssl::context> HttpConnection::CreateTlsContext(const Osp::Hooks::HttpSettings& settings)
{
    try {
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
        if (settings.verifyPeer) {
            error_code ec;
            context->set_default_verify_paths(ec);
            // A failure to load either set of trust anchors is only logged, and the context is
            // still returned.
            if (ec) {
                AppLogException("Loading the system's trusted certificates failed: %s", ec.message().c_str());
            }
            if (!settings.extraTrustedCertPem.empty()) {
                context->add_certificate_authority(asio::buffer(settings.extraTrustedCertPem), ec);
                if (ec) {
                    AppLogException("The extra trusted certificate was not accepted: %s", ec.message().c_str());
                }
            }
        }
        return context;
    } catch (const std::exception& e) {
        AppLogException("Creating the TLS context failed: %s", e.what());
        return nullptr;
    }
}

void HttpConnection::AsyncConnect(Handler done)
{
    try {
        m_impl->Connect(done);
    } catch (const std::exception& e) {
        AppLogException("Starting a connection failed: %s", e.what());
        m_impl->PostResult(done, E_OUT_OF_MEMORY);
    }
}

void HttpConnection::AsyncSend(const std::string& head, const std::string& body, Handler done)
{
    try {
        // The completion keeps its own copy of self, so Impl outlives the write. head and body
        // must stay alive until done runs, because the buffers only point at them.
        auto self = m_impl;
        const std::array<asio::const_buffer, 2> buffers{{asio::buffer(head), asio::buffer(body)}};
        m_impl->WithStream([&self, &done, &buffers](auto& stream) {
            asio::async_write(stream, buffers, [self, done](const error_code& ec, std::size_t) {
                if (self->closed) {
                    done(E_USER_CANCELED);
                } else if (ec) {
                    AppLogDebug("Sending to %s failed: %s", self->key.c_str(), ec.message().c_str());
                    done(MapTransferError(ec));
                } else {
                    done(E_SUCCESS);
                }
            });
        });
    } catch (const std::exception& e) {
        AppLogException("Starting to send failed: %s", e.what());
        m_impl->PostResult(done, E_OUT_OF_MEMORY);
    }
}

void HttpConnection::AsyncReadHead(bool headRequest, std::size_t maxBodyBytes, Handler done)
{
    try {
        m_impl->headRequest = headRequest;
        m_impl->maxBodyBytes = maxBodyBytes;
        // Reset here so that HasResponseBytes reflects only this response's interim answers.
        m_impl->receivedInterim = false;
        m_impl->ReadHead(done);
    } catch (const std::exception& e) {
        AppLogException("Starting to read a response failed: %s", e.what());
        m_impl->PostResult(done, E_OUT_OF_MEMORY);
    }
}

void HttpConnection::AsyncReadBody(std::size_t room, Handler done)
{
    // Reading a body needs a parsed head and some room. Otherwise E_INVALID_STATE arrives through
    // the loop, never synchronously.
    if (!m_impl->parser || !m_impl->parser->is_header_done() || room == 0) {
        m_impl->PostResult(done, E_INVALID_STATE);
        return;
    }
    try {
        m_impl->ReadBody(room, done);
    } catch (const std::exception& e) {
        AppLogException("Starting to read a response body failed: %s", e.what());
        m_impl->PostResult(done, E_OUT_OF_MEMORY);
    }
}

void HttpConnection::Close()
{
    m_impl->Close();
}

const std::string& HttpConnection::GetKey() const
{
    return m_impl->key;
}

int HttpConnection::GetStatusCode() const
{
    // Returns 0 before any head read has started.
    return m_impl->parser ? static_cast<int>(m_impl->parser->get().result_int()) : 0;
}

std::string HttpConnection::GetStatusText() const
{
    return m_impl->parser ? std::string(m_impl->parser->get().reason()) : std::string();
}

void HttpConnection::CopyHeaderTo(HttpHeader& header) const
{
    if (!m_impl->parser) {
        return;
    }
    for (const auto& field : m_impl->parser->get()) {
        header.AddRawField(std::string(field.name_string()), std::string(field.value()));
    }
}

std::size_t HttpConnection::GetHeadSize() const
{
    return m_impl->headSize;
}

std::size_t HttpConnection::GetPieceSize() const
{
    return m_impl->pieceSize;
}

std::unique_ptr<std::uint8_t[]> HttpConnection::TakePiece()
{
    // Clearing the capacity makes the next ReadBody allocate, since the old buffer now belongs to
    // the caller.
    m_impl->pieceCapacity = 0;
    m_impl->pieceSize = 0;
    return std::move(m_impl->piece);
}

std::size_t HttpConnection::GetAnnouncedRemaining() const
{
    if (!m_impl->parser) {
        return 0;
    }
    const boost::optional<std::uint64_t> remaining = m_impl->parser->content_length_remaining();
    // Returns 0 both when no length was announced and when it has all been read.
    return remaining ? static_cast<std::size_t>(*remaining) : 0;
}

bool HttpConnection::IsMessageDone() const
{
    return m_impl->parser && m_impl->parser->is_done();
}

bool HttpConnection::HasResponseBytes() const
{
    // Returns true once any response bytes arrived, including an interim answer whose parser a
    // later ReadHead replaced.
    return m_impl->receivedInterim || (m_impl->parser && m_impl->parser->got_some());
}

bool HttpConnection::IsReusable() const
{
    const Impl& impl = *m_impl;
    // The last response must be complete, the server must allow keep-alive, and no bytes may
    // remain in the buffer. Leftover bytes would otherwise be parsed as the next response's head.
    return !impl.closed && impl.socket.is_open() && impl.parser && impl.parser->is_done() &&
           impl.parser->keep_alive() && impl.buffer.size() == 0;
}

bool HttpConnection::IsIdleUsable() const
{
    Impl& impl = *m_impl;
    if (impl.closed || !impl.socket.is_open()) {
        return false;
    }
    // A zero timeout only asks whether the socket is readable now. 0 means nothing is waiting,
    // while data, a close or a poll error all make the connection unusable.
    pollfd fd{};
    fd.fd = impl.socket.native_handle();
    fd.events = POLLIN;
    // Nothing may arrive on an idle connection but the server's close.
    return ::poll(&fd, 1, 0) == 0;
}

const std::string& HttpConnection::GetConnectFailure() const
{
    return m_impl->connectFailure;
}

bool HttpConnection::IsCertRejected() const
{
    // This is set only by the verify callback, so it stays false for plain connections and when
    // verification is off.
    return m_impl->certRejected;
}

const std::string& HttpConnection::GetPeerCertPem() const
{
    return m_impl->peerCertPem;
}

}}}  // namespace Osp::Net::Http
