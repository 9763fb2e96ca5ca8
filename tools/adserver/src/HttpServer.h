#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace boost { namespace asio {
class io_context;
}}  // namespace boost::asio

namespace adserver {

class AdService;

struct HttpServerSettings {
    std::chrono::milliseconds idleTimeout{15000};    // keep-alive wait for the next request; each answer's write
    std::chrono::milliseconds headerTimeout{10000};  // a new connection's whole first request head; any body
    std::chrono::milliseconds drainTimeout{1000};    // reading what follows a refused request, in all
    std::size_t headerLimit = 16 * 1024;
    std::size_t maxSessions = 64;
    std::size_t maxRequestsPerConnection = 1000;
    std::size_t maxWaitingRoutes = 8;  // route requests planned or queued at once; more get a busy answer
    bool routesOnWorker = true;        // false: routes are planned on the io_context's thread
    // Host names served besides 127.0.0.1, localhost and [::1] at the server's own port.
    std::vector<std::string> allowedHosts;
    std::ostream* log = nullptr;  // one line per request; null for silence
};

// Accepts connections on a loopback address and hands each to an HttpSession. Runs on the
// io_context it is given; route planning, the one request that costs real time, runs on a
// worker thread of the server's own (unless routesOnWorker is false), so it never holds up
// check-ins. The constructor binds and listens, so Port() is known (and the port taken)
// before Start; it throws std::runtime_error for an address that is not loopback or cannot
// be bound.
//
// When all maxSessions slots are taken, a new connection takes the slot of the one that has
// waited longest for its next request (or, with none waiting, the longest-running answer):
// a client that behaves always gets through, whoever holds connections open.
class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, AdService& service, const std::string& address, unsigned short port,
               const HttpServerSettings& settings = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    unsigned short Port() const;
    // "http://127.0.0.1:PORT" (brackets around an IPv6 address).
    std::string BaseAddress() const;

    void Start();
    // Stops accepting and closes every open connection; call it on the io_context's thread.
    // Afterwards no completion reaches the AdService.
    void Stop();

private:
    struct Impl;
    std::shared_ptr<Impl> m_pImpl;  // shared with the pending accept
};

}  // namespace adserver
