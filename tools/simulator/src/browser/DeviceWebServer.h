#pragma once
// The simulated device on the web: a Boost.Beast HTTP and WebSocket server
// on 127.0.0.1 (see HttpSession for what it answers and WebSocketSession for
// the live connection). It runs on an io_context of its own that the owner
// polls between slices of the device's loop, on the same thread: no thread
// of its own, so no locks, and the listener is only ever called from Poll.
//
// Every connection costs a bounded amount (ServerLimits): at the connection
// cap the connection that has waited longest for its request gives way to
// a new one (or, when every slot holds a page or an answer being written,
// the new one is told 503 and closed), and when accepting fails (out of
// descriptors) it tries again after a pause that grows up to a bound,
// saying so once per spell of failures, never spinning.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "PageChannel.h"
#include "PageListener.h"
#include "ServerLimits.h"
#include "WebFiles.h"

namespace VunaSim {

class WebSessionHub;

class DeviceWebServer {
public:
    // webFolder: where the page's files are (see WebFiles). log: where the
    // server's own troubles are told (accepting failed, and again).
    explicit DeviceWebServer(const std::string& webFolder, const ServerLimits& limits = ServerLimits(),
                             std::ostream& log = std::cerr);
    // Closes every connection; nothing reaches the listener afterwards.
    ~DeviceWebServer();
    DeviceWebServer(const DeviceWebServer&) = delete;
    DeviceWebServer& operator=(const DeviceWebServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port). False with a message when
    // the port cannot be had.
    bool Listen(std::uint16_t port, std::string& error);
    std::uint16_t GetPort() const;
    // "http://127.0.0.1:PORT/"
    std::string GetUrl() const;

    // Runs what is ready on the server's connections, without waiting.
    void Poll();
    // Runs the server's connections until the deadline (at once when it passed).
    void RunUntil(std::chrono::steady_clock::time_point deadline);
    // The same io_context, for a test's clients.
    boost::asio::io_context& GetContext() { return m_context; }
    PageChannel& GetChannel();
    // Told of pages and their messages (not owned); null stops that.
    void SetListener(PageListener* pListener);

    // Open connections (pages included), and how often accepting failed.
    std::size_t GetConnectionCount() const;
    std::uint64_t GetAcceptFailureCount() const { return m_acceptFailures; }

private:
    void DoAccept();
    void OnAccept(boost::system::error_code ec, boost::asio::ip::tcp::socket socket);
    void OnAcceptFailed(boost::system::error_code ec);
    static void RefuseAtCap(boost::asio::ip::tcp::socket socket);

    // Declared first: destroyed last, after every session's handler is gone.
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_retryTimer;
    ServerLimits m_limits;
    std::ostream& m_log;
    std::shared_ptr<WebSessionHub> m_pHub;  // owned; sessions hold it weakly
    bool m_failing = false;    // accepting failed and has not worked since
    std::chrono::milliseconds m_retryDelay;
    std::uint64_t m_acceptFailures = 0;
};

}  // namespace VunaSim
