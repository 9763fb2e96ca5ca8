#include "WebSocketSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/error.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <iostream>

#include "WebSessionHub.h"

namespace VunaSim {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

WebSocketSession::WebSocketSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub,
                                   std::uint64_t id, const ServerLimits& limits,
                                   std::shared_ptr<void> connectionSlot, std::shared_ptr<void> pageSlot)
    : m_ws(std::move(socket)),
      m_hub(std::move(hub)),
      m_id(id),
      m_limits(limits),
      m_connectionSlot(std::move(connectionSlot)),
      m_pageSlot(std::move(pageSlot)),
      m_writeTimer(m_ws.get_executor())
{}

void WebSocketSession::Start(beast::http::request<beast::http::string_body> upgrade)
{
    // The handshake and idle connections are timed by the stream itself
    // (pings keep a quiet page's connection open); writes by m_writeTimer.
    beast::get_lowest_layer(m_ws).expires_never();
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = m_limits.pageHandshakeTimeout;
    timeouts.idle_timeout = m_limits.pageIdleTimeout;
    timeouts.keep_alive_pings = true;
    m_ws.set_option(timeouts);
    m_ws.read_message_max(MAX_MESSAGE_BYTES);
    m_ws.async_accept(upgrade, beast::bind_front_handler(&WebSocketSession::OnAccept, shared_from_this()));
}

void WebSocketSession::OnAccept(beast::error_code ec)
{
    if (ec) {
        Fail(ec, "accept");
        return;
    }
    if (m_closed) {
        return;
    }
    m_open = true;
    if (!m_queue.empty()) {
        DoWrite();
    }
    // What the hub sends from here on starts writing by itself (one write at a time).
    if (std::shared_ptr<WebSessionHub> hub = m_hub.lock()) {
        hub->OnSocketOpened(*this);
    }
    DoRead();
}

void WebSocketSession::DoRead()
{
    if (m_closed) {
        return;
    }
    m_ws.async_read(m_buffer, beast::bind_front_handler(&WebSocketSession::OnRead, shared_from_this()));
}

void WebSocketSession::OnRead(beast::error_code ec, std::size_t)
{
    if (ec) {
        Fail(ec, "read");
        return;
    }
    if (m_closed) {
        return;
    }
    const bool text = m_ws.got_text();
    const std::string message = beast::buffers_to_string(m_buffer.data());
    m_buffer.consume(m_buffer.size());
    if (text) {
        if (std::shared_ptr<WebSessionHub> hub = m_hub.lock()) {
            hub->OnSocketText(*this, message);
        }
    }
    // Binary messages from a page mean nothing here and are ignored.
    DoRead();
}

void WebSocketSession::Send(std::shared_ptr<const std::string> message, bool binary)
{
    if (m_closed || !message) {
        return;
    }
    if (m_queue.size() >= MAX_QUEUED_MESSAGES || m_queuedBytes + message->size() > MAX_QUEUED_BYTES) {
        Drop("the page reads too slowly");
        return;
    }
    m_queuedBytes += message->size();
    m_queue.push_back(Outgoing{std::move(message), binary});
    // Writing starts once the handshake is done, and one write at a time.
    if (m_open && m_queue.size() == 1) {
        DoWrite();
    }
}

void WebSocketSession::DoWrite()
{
    const Outgoing& next = m_queue.front();
    const std::uint64_t write = ++m_writes;
    m_writeTimer.expires_after(m_limits.writeTimeout);
    m_writeTimer.async_wait(beast::bind_front_handler(&WebSocketSession::OnWriteTimeout, shared_from_this(), write));
    m_ws.binary(next.binary);
    m_ws.async_write(boost::asio::buffer(*next.bytes),
                     beast::bind_front_handler(&WebSocketSession::OnWrite, shared_from_this()));
}

void WebSocketSession::OnWrite(beast::error_code ec, std::size_t)
{
    if (ec) {
        Fail(ec, "write");
        return;
    }
    if (m_closed) {
        return;
    }
    ++m_writes;  // a time-out already on its way finds another number
    m_writeTimer.cancel();
    m_queuedBytes -= m_queue.front().bytes->size();
    m_queue.pop_front();
    if (!m_queue.empty()) {
        DoWrite();
    }
}

void WebSocketSession::OnWriteTimeout(std::uint64_t write, beast::error_code ec)
{
    if (ec || m_closed || write != m_writes) {
        return;
    }
    Drop("a message was not taken within " + std::to_string(m_limits.writeTimeout.count()) + " ms");
}

void WebSocketSession::Close()
{
    if (m_closed) {
        return;
    }
    // The queue stays: a write still in flight may be using its front.
    m_closed = true;
    m_writeTimer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

void WebSocketSession::Fail(beast::error_code ec, const char* what)
{
    if (m_closed) {
        return;
    }
    // A page going away is the usual end; anything else is worth a line.
    if (ec != websocket::error::closed && ec != boost::asio::error::eof &&
        ec != boost::asio::error::connection_reset && ec != boost::asio::error::broken_pipe &&
        ec != boost::asio::error::not_connected &&
        ec != boost::asio::error::operation_aborted) {
        std::cerr << "vuna-sim: page " << m_id << ": " << what << ": " << ec.message() << " ("
                  << "WebSocketSession::Fail, " << __LINE__ << ")\n";
    }
    Drop(std::string());
}

void WebSocketSession::Drop(const std::string& why)
{
    if (!why.empty()) {
        std::cerr << "vuna-sim: page " << m_id << " dropped: " << why << " (WebSocketSession::Drop, " << __LINE__
                  << ")\n";
    }
    Close();
    if (std::shared_ptr<WebSessionHub> hub = m_hub.lock()) {
        // The hub lets go of this session; it lives on until this call returns.
        const std::shared_ptr<WebSocketSession> self = shared_from_this();
        hub->OnSocketClosed(*this);
    }
}

}  // namespace VunaSim
