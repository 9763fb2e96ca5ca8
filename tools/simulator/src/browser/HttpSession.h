#pragma once
// One browser connection before (or instead of) a WebSocket: reads requests
// and answers them: the page's fixed files, the screen as a PNG, 403 for a
// request that does not name our loopback address (see LoopbackGate), 404
// for anything else; 431 for a header and 413 for a body over the cap, 400
// for what is no HTTP. An upgrade at /ws from an allowed origin is handed to
// the hub as a WebSocketSession, or answered 503 when the pages are at
// their cap.
//
// While it waits for a request it is on the hub's list of connections that
// give way, oldest first, when the server is at its cap: one that holds a
// slot with an idle or trickling connection cannot keep a new one out.
//
// Every wait is bounded (ServerLimits): a whole request, header and body,
// within the request time-out (idle keep-alive time included), each answer
// within the write time-out, a bounded number of requests per connection,
// and after a refusal what follows is read away within a bound in time and
// bytes, then the connection closes.
//
// Runs on the web server's io_context; every handler holds the session
// alive. Reaches the hub through a weak pointer and does nothing more once
// it is gone.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/optional.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "ServerLimits.h"

namespace VunaSim {

class WebSessionHub;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    static constexpr std::size_t MAX_REQUEST_BYTES = 8 * 1024;

    // connectionSlot: this connection's place under the server's cap, held
    // until the session (or the page it becomes) ends.
    HttpSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub, const ServerLimits& limits,
                std::shared_ptr<void> connectionSlot);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void Start();
    // Closes the connection now (it waits for a request, and the server is
    // at its cap): the wait ends with an error and the session with it.
    void GiveWay();

private:
    typedef boost::beast::http::request<boost::beast::http::string_body> Request;
    typedef boost::beast::http::response<boost::beast::http::string_body> Response;
    enum class After { KeepAlive, Close };

    void DoRead();
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void Answer(const Request& request, WebSessionHub& hub);
    void Refuse(boost::beast::http::status status, const std::string& text);
    void DoWrite(boost::beast::http::status status, const std::string& contentType, std::string body,
                 unsigned version, After after);
    void OnWrite(bool close, boost::beast::error_code ec, std::size_t bytes);
    // Reads what the client still sends after the last answer, then closes.
    void DoDrain();
    void OnDrain(boost::beast::error_code ec, std::size_t bytes);

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    boost::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::shared_ptr<Response> m_pResponse;  // the one being written
    std::weak_ptr<WebSessionHub> m_hub;
    ServerLimits m_limits;
    std::shared_ptr<void> m_connectionSlot;
    std::size_t m_requests = 0;
    std::uint64_t m_wait = 0;  // while waiting for a request: the hub's number for it
    std::size_t m_drained = 0;
    std::array<char, 4096> m_drainBuffer{};
};

}  // namespace VunaSim
