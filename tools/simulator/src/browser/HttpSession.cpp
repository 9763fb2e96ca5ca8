#include "HttpSession.h"

#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/version.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <iostream>

#include "LoopbackGate.h"
#include "WebSessionHub.h"

namespace VunaSim {

namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

const char* const WEB_SOCKET_PATH = "/ws";
const char* const SCREEN_PATH = "/screen.png";

// The path without its query ("/screen.png?t=5" asks for the screen too).
std::string PathOf(beast::string_view target)
{
    const std::string text(target);
    return text.substr(0, text.find('?'));
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub)
    : m_stream(std::move(socket)), m_hub(std::move(hub))
{}

void HttpSession::Start()
{
    DoRead();
}

void HttpSession::DoRead()
{
    m_parser.emplace();
    m_parser->header_limit(MAX_REQUEST_BYTES);
    m_parser->body_limit(MAX_REQUEST_BYTES);
    m_stream.expires_after(IDLE_READ_TIMEOUT);
    http::async_read(m_stream, m_buffer, *m_parser,
                     beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
}

void HttpSession::OnRead(beast::error_code ec, std::size_t)
{
    // The browser closing a kept-alive connection, the idle time-out or an
    // oversized request: the connection just ends.
    if (ec) {
        if (ec != http::error::end_of_stream && ec != beast::error::timeout &&
            ec != boost::asio::error::operation_aborted && ec != boost::asio::error::connection_reset) {
            std::cerr << "vuna-sim: a browser request could not be read: " << ec.message()
                      << " (HttpSession::OnRead, " << __LINE__ << ")\n";
        }
        beast::error_code ignored;
        m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        return;
    }
    const std::shared_ptr<WebSessionHub> hub = m_hub.lock();
    if (!hub) {
        return;
    }
    Answer(m_parser->get(), *hub);
}

void HttpSession::Answer(const Request& request, WebSessionHub& hub)
{
    const std::string host(request[http::field::host]);
    if (!LoopbackGate::IsAllowedHost(host, hub.GetPort())) {
        DoWrite(http::status::forbidden, "text/plain", "This device only answers at 127.0.0.1 or localhost.\n",
                request);
        return;
    }
    const std::string path = PathOf(request.target());
    if (beast::websocket::is_upgrade(request) && path == WEB_SOCKET_PATH) {
        const std::string origin(request[http::field::origin]);
        if (!LoopbackGate::IsAllowedOrigin(origin, hub.GetPort())) {
            DoWrite(http::status::forbidden, "text/plain", "Pages of other sites cannot drive this device.\n",
                    request);
            return;
        }
        m_stream.expires_never();
        hub.AdoptWebSocket(m_stream.release_socket(), m_parser->release());
        return;
    }
    if (request.method() != http::verb::get) {
        DoWrite(http::status::method_not_allowed, "text/plain", "Only GET is served.\n", request);
        return;
    }
    std::string body;
    std::string contentType;
    if (path == SCREEN_PATH) {
        if (!hub.ReadScreen(body)) {
            DoWrite(http::status::service_unavailable, "text/plain", "The screen cannot be read now.\n", request);
            return;
        }
        DoWrite(http::status::ok, "image/png", std::move(body), request);
        return;
    }
    std::string error;
    if (WebFiles::IsPageFile(path, contentType)) {
        if (!hub.GetFiles().Read(path, body, contentType, error)) {
            std::cerr << "vuna-sim: " << error << " (HttpSession::Answer, " << __LINE__ << ")\n";
            DoWrite(http::status::internal_server_error, "text/plain", error + "\n", request);
            return;
        }
        DoWrite(http::status::ok, contentType, std::move(body), request);
        return;
    }
    DoWrite(http::status::not_found, "text/plain", "Not found.\n", request);
}

void HttpSession::DoWrite(http::status status, const std::string& contentType, std::string body,
                          const Request& request)
{
    m_pResponse = std::make_shared<Response>(status, request.version());
    m_pResponse->set(http::field::server, "vuna-sim");
    m_pResponse->set(http::field::content_type, contentType);
    // The screen and the page under development change; nothing is cached.
    m_pResponse->set(http::field::cache_control, "no-store");
    m_pResponse->keep_alive(request.keep_alive() && status != http::status::forbidden);
    m_pResponse->body() = std::move(body);
    m_pResponse->prepare_payload();
    const bool close = !m_pResponse->keep_alive();
    http::async_write(m_stream, *m_pResponse,
                      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this(), close));
}

void HttpSession::OnWrite(bool close, beast::error_code ec, std::size_t)
{
    m_pResponse.reset();
    if (ec) {
        return;
    }
    if (close) {
        beast::error_code ignored;
        m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        return;
    }
    DoRead();
}

}  // namespace VunaSim
