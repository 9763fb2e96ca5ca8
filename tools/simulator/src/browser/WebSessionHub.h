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
#include "WebFiles.h"

namespace VunaSim {

class WebSocketSession;

class WebSessionHub : public PageChannel, public std::enable_shared_from_this<WebSessionHub> {
public:
    explicit WebSessionHub(WebFiles files);
    ~WebSessionHub() override;
    WebSessionHub(const WebSessionHub&) = delete;
    WebSessionHub& operator=(const WebSessionHub&) = delete;

    void SetPort(std::uint16_t port) { m_port = port; }
    std::uint16_t GetPort() const { return m_port; }
    const WebFiles& GetFiles() const { return m_files; }
    // Not owned; null: pages are served files only, and their messages are dropped.
    void SetListener(PageListener* pListener) { m_pListener = pListener; }
    bool ReadScreen(std::string& png) { return m_pListener != nullptr && m_pListener->ReadScreen(png); }

    // An upgrade request at /ws that passed the checks: the page's session starts.
    void AdoptWebSocket(boost::asio::ip::tcp::socket&& socket,
                        boost::beast::http::request<boost::beast::http::string_body> upgrade);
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

    WebFiles m_files;
    PageListener* m_pListener = nullptr;
    std::uint16_t m_port = 0;
    std::uint64_t m_nextId = 1;
    // The pages past their handshake; a session leaves when it closes.
    std::map<std::uint64_t, std::shared_ptr<WebSocketSession>> m_open;
};

}  // namespace VunaSim
