/*
 * Serves one connection a request at a time: Start→DoRead→OnRead→Answer→DoWrite→OnWrite, then
 * either DoRead for the next request or a send shutdown followed by DoDrain/OnDrain until it
 * closes. Answer can instead move the socket and parsed request to the hub as a WebSocket, which
 * ends this session. The tcp_stream's expiry bounds each phase in turn: the request, the write,
 * then the drain. While a read is pending, m_wait holds the session's entry in the hub's waiting
 * list, so GiveWay can close it to make room.
 */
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
    // find returns npos when there is no '?', and substr then keeps the whole target, so "/ws"
    // stays "/ws".
    return text.substr(0, text.find('?'));
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub,
                         const ServerLimits& limits, std::shared_ptr<void> connectionSlot)
    : m_stream(std::move(socket)), m_hub(std::move(hub)), m_limits(limits), m_connectionSlot(std::move(connectionSlot))
{}

void HttpSession::Start()
{
    DoRead();
}

void HttpSession::DoRead()
{
    // A fresh parser for each request, since a parser takes one message. The header and the body
    // are each capped at MAX_REQUEST_BYTES.
    m_parser.emplace();
    m_parser->header_limit(MAX_REQUEST_BYTES);
    m_parser->body_limit(MAX_REQUEST_BYTES);
    // Once for the whole request: a client trickling its header a byte at a
    // time is held to this as one that sends nothing.
    m_stream.expires_after(m_limits.requestTimeout);
    if (const std::shared_ptr<WebSessionHub> hub = m_hub.lock()) {
        // The hub gets a weak pointer, so its waiting list does not keep the session alive. With
        // the hub gone, m_wait stays 0.
        m_wait = hub->AddWaiting(weak_from_this());
    }
    http::async_read(m_stream, m_buffer, *m_parser,
                     beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
}

void HttpSession::GiveWay()
{
    // m_wait is cleared before the close, so the OnRead the close causes skips RemoveWaiting.
    m_wait = 0;
    beast::error_code ignored;
    m_stream.socket().close(ignored);
}

void HttpSession::OnRead(beast::error_code ec, std::size_t)
{
    // The entry is removed first, whatever the read's outcome, so a session that no longer waits
    // cannot be picked to give way.
    if (m_wait != 0) {
        if (const std::shared_ptr<WebSessionHub> hub = m_hub.lock()) {
            hub->RemoveWaiting(m_wait);
        }
        m_wait = 0;
    }
    if (ec == http::error::header_limit) {
        Refuse(http::status::request_header_fields_too_large, "The request's header is too large.\n");
        return;
    }
    if (ec == http::error::body_limit) {
        Refuse(http::status::payload_too_large, "The request's body is too large.\n");
        return;
    }
    // What is no HTTP is the client's fault: answered, never logged (a
    // client could fill the terminal that way).
    if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::end_of_stream &&
        ec != http::error::partial_message) {
        // Any other error from the HTTP parser's category is refused. end_of_stream and
        // partial_message share that category but mean the client closed or stopped, so they fall
        // through to the silent close below.
        Refuse(http::status::bad_request, "This is not an HTTP request this device reads.\n");
        return;
    }
    // The browser closing a kept-alive connection, the time-out, a reset:
    // the connection just ends.
    if (ec) {
        beast::error_code ignored;
        m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_stream.socket().close(ignored);
        return;
    }
    const std::shared_ptr<WebSessionHub> hub = m_hub.lock();
    // With the hub gone, no operation is pending, so the session and its socket end when the last
    // shared pointer goes.
    if (!hub) {
        return;
    }
    // Counted before Answer. With maxRequestsPerConnection at 100, requests 1 to 99 may keep the
    // connection alive, and the 100th is answered with Close.
    ++m_requests;
    Answer(m_parser->get(), *hub);
}

void HttpSession::Answer(const Request& request, WebSessionHub& hub)
{
    // The answer uses the request's HTTP version.
    const unsigned version = request.version();
    // The last request a connection may make is answered and the connection closed.
    const After after =
        request.keep_alive() && m_requests < m_limits.maxRequestsPerConnection ? After::KeepAlive : After::Close;
    const std::string host(request[http::field::host]);
    // The host check comes before everything else, upgrades included, and a refusal always closes.
    if (!LoopbackGate::IsAllowedHost(host, hub.GetPort())) {
        DoWrite(http::status::forbidden, "text/plain", "This device only answers at 127.0.0.1 or localhost.\n",
                version, After::Close);
        return;
    }
    const std::string path = PathOf(request.target());
    // An upgrade at any other path is not treated as one and falls through to the GET handling.
    if (beast::websocket::is_upgrade(request) && path == WEB_SOCKET_PATH) {
        const std::string origin(request[http::field::origin]);
        if (!LoopbackGate::IsAllowedOrigin(origin, hub.GetPort())) {
            DoWrite(http::status::forbidden, "text/plain", "Pages of other sites cannot drive this device.\n",
                    version, After::Close);
            return;
        }
        // A page takes a second slot besides its connection slot; the hub takes both.
        WebSessionHub::Slot page = hub.TakeSlot(WebSessionHub::SlotKind::Page);
        if (!page) {
            DoWrite(http::status::service_unavailable, "text/plain",
                    "Too many pages have this device open; close one and reload.\n", version, After::Close);
            return;
        }
        // The request time-out from DoRead is cleared before the socket leaves the stream. The
        // released parser gives the hub the upgrade request.
        m_stream.expires_never();
        hub.AdoptWebSocket(m_stream.release_socket(), m_parser->release(), std::move(m_connectionSlot),
                           std::move(page));
        return;
    }
    // Every method but GET is refused on every path, the screen's included.
    if (request.method() != http::verb::get) {
        DoWrite(http::status::method_not_allowed, "text/plain", "Only GET is served.\n", version, after);
        return;
    }
    std::string body;
    std::string contentType;
    if (path == SCREEN_PATH) {
        if (!hub.ReadScreen(body)) {
            DoWrite(http::status::service_unavailable, "text/plain", "The screen cannot be read now.\n", version,
                    after);
            return;
        }
        DoWrite(http::status::ok, "image/png", std::move(body), version, after);
        return;
    }
    std::string error;
    if (WebFiles::IsPageFile(path, contentType)) {
        // A page file that cannot be read is the server's trouble, so it is logged as well as
        // answered 500.
        if (!hub.GetFiles().Read(path, body, contentType, error)) {
            std::cerr << "vuna-sim: " << error << " (HttpSession::Answer, " << __LINE__ << ")\n";
            DoWrite(http::status::internal_server_error, "text/plain", error + "\n", version, after);
            return;
        }
        DoWrite(http::status::ok, contentType, std::move(body), version, after);
        return;
    }
    DoWrite(http::status::not_found, "text/plain", "Not found.\n", version, after);
}

void HttpSession::Refuse(http::status status, const std::string& text)
{
    // Refusals answer in HTTP/1.1 because the request may never have parsed, and they always
    // close.
    DoWrite(status, "text/plain", text, 11, After::Close);
}

void HttpSession::DoWrite(http::status status, const std::string& contentType, std::string body, unsigned version,
                          After after)
{
    // The response is kept in a member until OnWrite, so it outlives the async_write that reads
    // it.
    m_pResponse = std::make_shared<Response>(status, version);
    m_pResponse->set(http::field::server, "vuna-sim");
    m_pResponse->set(http::field::content_type, contentType);
    // The screen and the page under development change; nothing is cached.
    m_pResponse->set(http::field::cache_control, "no-store");
    m_pResponse->keep_alive(after == After::KeepAlive);
    m_pResponse->body() = std::move(body);
    // prepare_payload sets Content-Length from the body.
    m_pResponse->prepare_payload();
    // The write time-out replaces the request time-out still on the stream.
    m_stream.expires_after(m_limits.writeTimeout);
    http::async_write(m_stream, *m_pResponse,
                      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this(), after == After::Close));
}

void HttpSession::OnWrite(bool close, beast::error_code ec, std::size_t)
{
    m_pResponse.reset();
    if (ec) {
        beast::error_code ignored;
        m_stream.socket().close(ignored);
        return;
    }
    if (close) {
        beast::error_code ignored;
        // Shutting down the send side tells the client the answer is complete, while its late
        // bytes can still be read.
        m_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(m_limits.drainTimeout);
        DoDrain();
        return;
    }
    DoRead();
}

void HttpSession::DoDrain()
{
    // Closing with unread bytes would reset the connection, and the client
    // could lose the answer; the reading is bounded in all by the drain
    // time-out (set once) and the byte cap.
    m_stream.async_read_some(boost::asio::buffer(m_drainBuffer),
                             beast::bind_front_handler(&HttpSession::OnDrain, shared_from_this()));
}

void HttpSession::OnDrain(beast::error_code ec, std::size_t bytes)
{
    // Draining stops on any error (the client's close, the time-out) or once the cap is reached.
    // It can pass the cap by less than one buffer: with a cap of 10000 bytes, three full reads of
    // 4096 bytes reach 12288 and stop.
    m_drained += bytes;
    if (!ec && m_drained < m_limits.maxDrainBytes) {
        DoDrain();
        return;
    }
    beast::error_code ignored;
    m_stream.socket().close(ignored);
}

}  // namespace VunaSim
