#pragma once
// The web server's sessions meet here: the pages' open WebSockets by id
// (the PageChannel the front-end sends through), the page's files, and the
// listener that hears from the pages. Sessions reach it by weak pointer, so
// that a session outliving the server (its handler not yet destroyed) tells
// nobody anything.
//
// Everything runs on the web server's io_context, polled on one thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "PageChannel.h"
#include "PageListener.h"
#include "ServerLimits.h"
#include "WebFiles.h"

namespace VunaSim {

class HttpSession;
class WebSocketSession;

class WebSessionHub : public PageChannel, public std::enable_shared_from_this<WebSessionHub> {
public:
    // A connection's or a page's place under its cap, held by the session
    // (an HTTP session hands its connection slot on to the page it becomes)
    // and given back when the last holder lets go.
    typedef std::shared_ptr<void> Slot;
    enum class SlotKind { Connection, Page };

    WebSessionHub(WebFiles files, const ServerLimits& limits);
    ~WebSessionHub() override;
    WebSessionHub(const WebSessionHub&) = delete;
    WebSessionHub& operator=(const WebSessionHub&) = delete;

    void SetPort(std::uint16_t port) { m_port = port; }
    std::uint16_t GetPort() const { return m_port; }
    const WebFiles& GetFiles() const { return m_files; }
    const ServerLimits& GetLimits() const { return m_limits; }
    // Null when that cap is reached.
    Slot TakeSlot(SlotKind kind);
    bool IsFull(SlotKind kind) const;
    std::size_t GetConnectionCount() const { return m_connections; }
    // A slot for a new connection; at the cap, the connection that has
    // waited longest for its request gives way (its slot comes back once it
    // has closed, so for a moment one more is counted). Null when none is
    // waiting: every slot holds a page or an answer being written.
    Slot AdmitConnection();

    // HTTP sessions waiting for a request, oldest first; the number names
    // the wait for RemoveWaiting.
    std::uint64_t AddWaiting(std::weak_ptr<HttpSession> session);
    void RemoveWaiting(std::uint64_t wait);
    // Not owned; null: pages are served files only, and their messages are dropped.
    void SetListener(PageListener* pListener) { m_pListener = pListener; }
    bool ReadScreen(std::string& png) { return m_pListener != nullptr && m_pListener->ReadScreen(png); }

    // An upgrade request at /ws that passed the checks: the page's session starts.
    void AdoptWebSocket(boost::asio::ip::tcp::socket&& socket,
                        boost::beast::http::request<boost::beast::http::string_body> upgrade, Slot connection,
                        Slot page);
    // From the sessions.
    void OnSocketOpened(WebSocketSession& session);
    void OnSocketText(WebSocketSession& session, const std::string& text);
    void OnSocketClosed(WebSocketSession& session);
    // Ends every page's connection.
    void CloseAll();

    void SendText(std::uint64_t socketId, const std::string& json) override;
    void SendBinary(std::uint64_t socketId, std::shared_ptr<const std::string> bytes) override;
    void BroadcastText(const std::string& json) override;
    void BroadcastBinary(std::shared_ptr<const std::string> bytes) override;
    std::size_t GetPageCount() const override { return m_open.size(); }

private:
    void Broadcast(const std::shared_ptr<const std::string>& message, bool binary);
    Slot CountedSlot(SlotKind kind);
    void GiveBack(SlotKind kind);

    WebFiles m_files;
    ServerLimits m_limits;
    std::size_t m_connections = 0;
    std::size_t m_pages = 0;  // adopted WebSockets, handshaken or not
    std::uint64_t m_nextWait = 1;
    std::map<std::uint64_t, std::weak_ptr<HttpSession>> m_waiting;
    PageListener* m_pListener = nullptr;
    std::uint16_t m_port = 0;
    std::uint64_t m_nextId = 1;
    // The pages past their handshake; a session leaves when it closes.
    std::map<std::uint64_t, std::shared_ptr<WebSocketSession>> m_open;
};

}  // namespace VunaSim
