#pragma once
// One browser connection before (or instead of) a WebSocket: reads requests
// (each capped, each read under an idle time-out) and answers them: the
// page's fixed files, the screen as a PNG, 403 for a request that does not
// name our loopback address (see LoopbackGate), 404 for anything else. An
// upgrade at /ws from an allowed origin is handed to the hub as a
// WebSocketSession.
//
// Runs on the web server's io_context; every handler holds the session
// alive. Reaches the hub through a weak pointer and does nothing more once
// it is gone.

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

namespace VunaSim {

class WebSessionHub;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    static constexpr std::size_t MAX_REQUEST_BYTES = 8 * 1024;
    static constexpr std::chrono::seconds IDLE_READ_TIMEOUT{15};

    HttpSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void Start();

private:
    typedef boost::beast::http::request<boost::beast::http::string_body> Request;
    typedef boost::beast::http::response<boost::beast::http::string_body> Response;

    void DoRead();
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void Answer(const Request& request, WebSessionHub& hub);
    void DoWrite(boost::beast::http::status status, const std::string& contentType, std::string body,
                 const Request& request);
    void OnWrite(bool close, boost::beast::error_code ec, std::size_t bytes);

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    boost::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::shared_ptr<Response> m_pResponse;  // the one being written
    std::weak_ptr<WebSessionHub> m_hub;
};

}  // namespace VunaSim
