#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace adserver {

class AdService;

// What the sessions of one server share. The server clears service when it stops, so a
// completion that arrives afterwards touches nothing that is gone.
struct SessionContext {
    AdService* service = nullptr;  // observed; owned by whoever runs the server
    std::chrono::milliseconds idleTimeout{30000};
    std::size_t headerLimit = 16 * 1024;
    std::ostream* log = nullptr;  // one line per request; null for silence
    std::size_t activeSessions = 0;
};

// One accepted connection: reads requests one after another (keep-alive), answers each
// through the AdService and closes on an error, a time-out, or when either side asks to.
// Requests carry at most headerLimit bytes of header and no body, except a POST to a target
// that takes one (AdService::TakesPost), whose body may be up to AdService::MAX_POST_BYTES.
// Every read and write is bounded by the idle time-out.
//
// Lives as long as one of its asynchronous operations holds it (shared_from_this).
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<SessionContext> context);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    void Start();
    // Ends the connection at once; pending operations complete with an error.
    void Close();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void DoRead();
    void OnHeader(boost::beast::error_code ec, std::size_t bytes);
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void DoWrite(Response response);
    void OnWrite(bool close, boost::beast::error_code ec, std::size_t bytes);
    void DoDrain(std::size_t drained);
    void RejectMalformed(boost::beast::error_code ec);
    void Fail(boost::beast::error_code ec, const char* what);

    Response Answer(const Request& request);
    void Log(const std::string& line) const;

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    Response m_response;
    std::array<char, 4096> m_drainBuffer{};
    std::shared_ptr<SessionContext> m_context;
};

}  // namespace adserver
