#pragma once
// One page's live connection (GET /ws, upgraded): reads the page's text
// messages and writes the frames and messages the front-end sends, in order,
// one write at a time. A message over the cap fails the connection (the
// page sees close code 1009); a page that reads too slowly for its queue,
// or takes longer than the write time-out for one message, is dropped, so
// that one stuck tab cannot grow the simulator's memory or hold its slot.
// A page silent past the idle time-out (pings unanswered) is dropped too.
//
// Runs on the web server's io_context. It tells its hub of the handshake,
// each message and the end, through a weak pointer: once the hub is gone
// nothing more is told. Every handler holds the session alive.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "ServerLimits.h"

namespace VunaSim {

class WebSessionHub;

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    static constexpr std::size_t MAX_MESSAGE_BYTES = 4 * 1024;
    // A page further behind than this is dropped.
    static constexpr std::size_t MAX_QUEUED_BYTES = 16 * 1024 * 1024;
    static constexpr std::size_t MAX_QUEUED_MESSAGES = 512;

    // The slots are held until the session is destroyed.
    WebSocketSession(boost::asio::ip::tcp::socket&& socket, std::weak_ptr<WebSessionHub> hub, std::uint64_t id,
                     const ServerLimits& limits, std::shared_ptr<void> connectionSlot,
                     std::shared_ptr<void> pageSlot);
    WebSocketSession(const WebSocketSession&) = delete;
    WebSocketSession& operator=(const WebSocketSession&) = delete;

    // Answers the upgrade request that was read already.
    void Start(boost::beast::http::request<boost::beast::http::string_body> upgrade);
    // Queued behind what is being written; ignored once the session closed.
    void Send(std::shared_ptr<const std::string> message, bool binary);
    // Ends the connection now, without telling the hub.
    void Close();

    std::uint64_t GetId() const { return m_id; }

private:
    struct Outgoing {
        std::shared_ptr<const std::string> bytes;
        bool binary = false;
    };

    void OnAccept(boost::beast::error_code ec);
    void DoRead();
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void DoWrite();
    void OnWrite(boost::beast::error_code ec, std::size_t bytes);
    void OnWriteTimeout(std::uint64_t write, boost::beast::error_code ec);
    // Closes and tells the hub (once).
    void Fail(boost::beast::error_code ec, const char* what);
    void Drop(const std::string& why);

    boost::beast::websocket::stream<boost::beast::tcp_stream> m_ws;
    boost::beast::flat_buffer m_buffer;
    std::weak_ptr<WebSessionHub> m_hub;
    std::uint64_t m_id;
    ServerLimits m_limits;
    std::shared_ptr<void> m_connectionSlot;
    std::shared_ptr<void> m_pageSlot;
    boost::asio::steady_timer m_writeTimer;
    std::uint64_t m_writes = 0;  // numbers each write, so that a late time-out is told from a live one
    std::deque<Outgoing> m_queue;  // the front one is being written; kept after closing
    std::size_t m_queuedBytes = 0;
    bool m_open = false;    // the handshake is done
    bool m_closed = false;  // closed or failed; nothing more is read, written or told
};

}  // namespace VunaSim
