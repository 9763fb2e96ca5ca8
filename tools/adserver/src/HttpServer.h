#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

namespace boost { namespace asio {
class io_context;
}}  // namespace boost::asio

namespace adserver {

class AdService;

struct HttpServerSettings {
    std::chrono::milliseconds idleTimeout{30000};
    std::size_t headerLimit = 16 * 1024;
    std::size_t maxSessions = 64;
    std::ostream* log = nullptr;  // one line per request; null for silence
};

// Accepts connections on a loopback address and hands each to an HttpSession. Runs on the
// io_context it is given and starts no thread. The constructor binds and listens, so Port()
// is known (and the port taken) before Start; it throws std::runtime_error for an address
// that is not loopback or cannot be bound.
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
