#pragma once

#include "HostCheck.h"
#include "HttpAnswer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace adserver {

class AdService;

// Where the sessions send work too slow for the connection thread (route planning): runs it
// elsewhere and calls done on the sessions' thread with the answer. Returns false, without
// running it, when too much is already waiting.
using SlowWorkRunner = std::function<bool(std::function<HttpAnswer()> work, std::function<void(HttpAnswer)> done)>;

// The limits of one server's connections, and what its sessions share. The server clears
// service when it stops, so a completion that arrives afterwards touches nothing that is gone.
struct SessionContext {
    AdService* service = nullptr;  // observed; owned by whoever runs the server
    std::chrono::milliseconds idleTimeout{15000};    // keep-alive wait for the next request, and each answer's write
    std::chrono::milliseconds headerTimeout{10000};  // a fresh connection's whole request head, and any body
    std::chrono::milliseconds drainTimeout{1000};    // reading the rest of a refused request, in all
    std::size_t drainLimit = 64 * 1024;
    std::size_t maxRequests = 1000;  // per connection, then it is closed after its answer
    std::size_t headerLimit = 16 * 1024;
    HostCheck hosts{0, {}};
    SlowWorkRunner slowWork;  // empty: slow work runs on the sessions' thread
    std::ostream* log = nullptr;  // one line per request; null for silence
};

// One accepted connection: reads requests one after another (keep-alive), answers each
// through the AdService and closes on an error, a time-out, or when either side asks to.
// Requests carry at most headerLimit bytes of header and no body, except a POST to a target
// that takes one (AdService::TakesPost), whose body may be up to AdService::MAX_POST_BYTES.
// Every deadline counts a whole step (a request head, a body, an answer, the drain), not
// each read, so trickling bytes buys no time.
//
// Lives as long as one of its asynchronous operations holds it (shared_from_this).
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // What the connection is doing; the server picks whom to close when all slots are taken.
    enum class Phase { Reading, Answering, Writing, Draining, Closed };

    HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<SessionContext> context);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void Start();
    // Ends the connection at once; pending operations complete with an error.
    void Close();

    Phase GetPhase() const { return m_phase; }
    std::chrono::steady_clock::time_point PhaseStart() const { return m_phaseStart; }

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    // The body stays in m_body (shared with other sessions sending the same answer).
    using Response = boost::beast::http::response<boost::beast::http::span_body<const char>>;

    void SetPhase(Phase phase);
    void DoRead();
    void OnHeader(boost::beast::error_code ec, std::size_t bytes);
    void ReadBody();
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void DoWrite(Response response);
    void OnWrite(bool close, boost::beast::error_code ec, std::size_t bytes);
    void DoDrain(std::size_t drained);
    void RejectMalformed(boost::beast::error_code ec);
    void Refuse(boost::beast::http::status status, const std::string& message, const std::string& reason);
    void Fail(boost::beast::error_code ec, const char* what);

    Response Answer(const Request& request, HttpAnswer answer);
    void SetBody(Response& response, std::shared_ptr<const std::string> body);
    void Log(const std::string& line) const;

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    Response m_response;
    std::shared_ptr<const std::string> m_body;  // what m_response's body points into
    std::array<char, 4096> m_drainBuffer{};
    std::shared_ptr<SessionContext> m_context;
    Phase m_phase = Phase::Reading;
    std::chrono::steady_clock::time_point m_phaseStart = std::chrono::steady_clock::now();
    std::size_t m_requests = 0;
    bool m_loopbackPeer = false;  // the client's address, known at the start
};

}  // namespace adserver
