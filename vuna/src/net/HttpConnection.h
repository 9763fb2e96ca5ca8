#pragma once
// One connection to a server, plain TCP or TLS, that carries one request at a
// time and may be kept for the next request to the same server.
//
// Every operation ends in exactly one call of its handler, on the event
// thread, never inside the call that started it. Close() (also run by the
// destructor) makes pending operations end with E_USER_CANCELED; the
// connection may be destroyed while operations are pending, their handlers
// still run. Time limits are the caller's business. Boost.Beast stays inside
// HttpConnection.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HttpUrl.h"
#include "vuna/base/Result.h"
#include "vuna/net/HttpHeader.h"

namespace boost { namespace asio { namespace ssl {
class context;
}}}  // namespace boost::asio::ssl

namespace Osp { namespace Hooks {
struct HttpSettings;
}}  // namespace Osp::Hooks

namespace Osp { namespace Net { namespace Http {

class HttpConnection {
public:
    typedef std::function<void(result)> Handler;

    // tls: the client context for https addresses, null for http.
    HttpConnection(const HttpUrl& url, std::shared_ptr<boost::asio::ssl::context> tls);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // A client context that trusts the system's authorities and the settings'
    // extra certificate; null (logged) when OpenSSL cannot make one.
    static std::shared_ptr<boost::asio::ssl::context> CreateTlsContext(const Osp::Hooks::HttpSettings& settings);

    // Resolves the host, connects and, for https, completes the handshake.
    // A rejected certificate gives E_SERVICE_NOT_ALLOWED and IsCertRejected().
    void AsyncConnect(Handler done);
    // head and body must stay unchanged until done runs.
    void AsyncSend(const std::string& head, const std::string& body, Handler done);
    // Reads the response head (interim 1xx answers are skipped). A body
    // announced larger than maxBodyBytes fails here already.
    void AsyncReadHead(bool headRequest, std::size_t maxBodyBytes, Handler done);
    // Reads the next piece of the body, at most room bytes, into an array of
    // the connection's own (so that it outlives whoever asked, should they
    // go while the read is pending); it ends with some body bytes
    // (GetPieceSize of them, taken with TakePiece) or with the end of the
    // message, or both.
    void AsyncReadBody(std::size_t room, Handler done);
    void Close();

    const std::string& GetKey() const;
    int GetStatusCode() const;
    std::string GetStatusText() const;
    void CopyHeaderTo(HttpHeader& header) const;
    std::size_t GetHeadSize() const;
    std::size_t GetPieceSize() const;
    // The array holding the last piece, handed over whole (it is not
    // zero-filled beyond the piece); the next read makes a new one.
    std::unique_ptr<std::uint8_t[]> TakePiece();
    // Body bytes still to come when the response announced its length; 0
    // when it did not (chunks, or until the server closes).
    std::size_t GetAnnouncedRemaining() const;
    bool IsMessageDone() const;
    // Whether any byte of the current response has arrived: a request that
    // failed before that on a reused connection may be sent again.
    bool HasResponseBytes() const;
    // The response is complete, the server keeps the connection and sent
    // nothing beyond the response.
    bool IsReusable() const;
    // An idle connection that the server has closed (or sent anything on)
    // must not carry another request.
    bool IsIdleUsable() const;

    // Why connecting failed, in words, with the address tried (after the
    // device's routes): "the server at 127.0.0.1:9 refused the connection",
    // "the host of 10.0.0.1:80 is unreachable"; "" when the result says it all.
    const std::string& GetConnectFailure() const;

    bool IsCertRejected() const;
    const std::string& GetPeerCertPem() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;  // shared with the handlers of pending operations
};

}}}  // namespace Osp::Net::Http
