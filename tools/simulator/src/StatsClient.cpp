/*
 * Fetches the ad server's /stats over HTTP with Boost.Beast and counts the reports in it.
 * FetchAsync splits the address, resolves it at once and hands the endpoints to a shared
 * StatsFetch. StatsFetch chains connect, write, header read and chunk-by-chunk body reads, each
 * handler keeping it alive, and Finish delivers one StatsResult to the callback. Errors found
 * before the exchange are posted to the io_context, so the callback runs from the context's run
 * rather than inside FetchAsync. Fetch wraps this in a private io_context and blocks until it runs
 * out of work. CountReports tallies report types by scanning the body's text.
 */
#include "StatsClient.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <limits>
#include <memory>

namespace VunaSim {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::asio::ip::tcp;

// Passed to the parser as its header limit, so a longer header ends the exchange as a read error.
const std::uint32_t MAX_HEADER_BYTES = 16 * 1024;

bool SplitUrl(const std::string& url, std::string& host, std::string& port, std::string& error)
{
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        error = "the statistics need an http:// server address, not " + url;
        return false;
    }
    std::string authority = url.substr(scheme.size());
    authority = authority.substr(0, authority.find('/'));
    const std::size_t colon = authority.rfind(':');
    host = authority.substr(0, colon);
    port = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    if (host.empty() || port.empty()) {
        error = "no host in the server address " + url;
        return false;
    }
    return true;
}

// One exchange: connect, ask, read the header and then the body piece by
// piece into the result until the end or the cap. The stream's deadline is
// set once, so it bounds the whole exchange. Every handler holds it alive.
class StatsFetch : public std::enable_shared_from_this<StatsFetch> {
public:
    StatsFetch(boost::asio::io_context& io, const StatsLimits& limits, StatsClient::Done done)
        : m_stream(io), m_limits(limits), m_done(std::move(done))
    {}

    // The object must already be owned by a shared_ptr, since the handler binding calls
    // shared_from_this. "Connection: close" asks the server to end the connection after its
    // answer.
    void Start(const tcp::resolver::results_type& endpoints, const std::string& authority)
    {
        m_request.method(http::verb::get);
        m_request.target("/stats");
        m_request.version(11);
        m_request.set(http::field::host, authority);
        m_request.set(http::field::connection, "close");
        m_parser.header_limit(MAX_HEADER_BYTES);
        // The cap is ours to apply (a cut body is still counted), not the
        // parser's. (Boost 1.74 refuses any Content-Length under boost::none.)
        m_parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        // The deadline is set once here and never renewed, so one timeout bounds connect, write
        // and all the reads together.
        m_stream.expires_after(m_limits.timeout);
        m_stream.async_connect(endpoints, beast::bind_front_handler(&StatsFetch::OnConnect, shared_from_this()));
    }

private:
    void OnConnect(beast::error_code ec, const tcp::endpoint&)
    {
        if (ec) {
            return Fail(ec);
        }
        http::async_write(m_stream, m_request, beast::bind_front_handler(&StatsFetch::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, std::size_t)
    {
        if (ec) {
            return Fail(ec);
        }
        http::async_read_header(m_stream, m_buffer, m_parser,
                                beast::bind_front_handler(&StatsFetch::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code ec, std::size_t)
    {
        if (ec) {
            return Fail(ec);
        }
        // Any status other than 200 ends the exchange with an error, and the body is not read.
        if (m_parser.get().result_int() != 200) {
            return Finish("the server answered /stats with " + std::to_string(m_parser.get().result_int()));
        }
        DoReadBody();
    }

    void DoReadBody()
    {
        // Checked before each read, so a body that is already complete finishes without another
        // read.
        if (m_parser.is_done()) {
            return Finish(std::string());
        }
        // Each round points the parser's body at the whole of m_chunk again. The read then fills
        // up to 64 KiB and stops with need_buffer.
        m_parser.get().body().data = m_chunk.data();
        m_parser.get().body().size = m_chunk.size();
        http::async_read(m_stream, m_buffer, m_parser,
                         beast::bind_front_handler(&StatsFetch::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, std::size_t)
    {
        // need_buffer: the chunk is full, not an error.
        if (ec && ec != http::error::need_buffer) {
            return Fail(ec);
        }
        // The parser lowers body().size by what it wrote. With 1000 bytes written, size is 65536 -
        // 1000, so got is 1000.
        const std::size_t got = m_chunk.size() - m_parser.get().body().size;
        m_result.body.append(m_chunk.data(), got);
        // Going over the cap cuts the body to maxBytes and sets cut, and the result stays ok. With
        // a maxBytes of 100000, two full chunks (131072 bytes) are cut to 100000.
        if (m_result.body.size() > m_limits.maxBytes) {
            m_result.body.resize(m_limits.maxBytes);
            m_result.cut = true;
            return Finish(std::string());
        }
        DoReadBody();
    }

    void Fail(beast::error_code ec)
    {
        // A timeout gets its own message with the configured timeout's count; other errors use the
        // error code's message.
        Finish("fetching the server's statistics failed: " +
               (ec == beast::error::timeout ? "no whole answer within " + std::to_string(m_limits.timeout.count()) +
                                                  " ms"
                                            : ec.message()));
    }

    void Finish(const std::string& error)
    {
        // The socket is closed and the deadline cleared so no timer or read outlives the result.
        beast::error_code ignored;
        m_stream.socket().close(ignored);
        m_stream.expires_never();
        m_result.ok = error.empty();
        m_result.error = error;
        // A failed result carries no partial body and no cut flag.
        if (!m_result.ok) {
            m_result.body.clear();
            m_result.cut = false;
        }
        // The callback is moved out of the member before it is called.
        const StatsClient::Done done = std::move(m_done);
        done(m_result);
    }

    beast::tcp_stream m_stream;
    StatsLimits m_limits;
    StatsClient::Done m_done;
    http::request<http::empty_body> m_request;
    beast::flat_buffer m_buffer;
    http::response_parser<http::buffer_body> m_parser;
    // The body is read through this one buffer and appended to the result after each read.
    std::array<char, 64 * 1024> m_chunk{};
    StatsResult m_result;
};

}  // namespace

void StatsClient::FetchAsync(boost::asio::io_context& io, const std::string& serverUrl, const StatsLimits& limits,
                             Done done)
{
    std::string host;
    std::string port;
    StatsResult failed;
    if (!SplitUrl(serverUrl, host, port, failed.error)) {
        // done is posted, not called, so it runs later from the io_context even on a bad address.
        boost::asio::post(io, [done, failed] { done(failed); });
        return;
    }
    // The address is resolved here, at once: the ad server is a loopback
    // address or a name from the hosts file, and an asynchronous resolver
    // would start a thread of its own.
    tcp::resolver resolver(io);
    beast::error_code ec;
    const tcp::resolver::results_type endpoints = resolver.resolve(host, port, ec);
    if (ec) {
        failed.error = "fetching the server's statistics failed: " + host + ": " + ec.message();
        boost::asio::post(io, [done, failed] { done(failed); });
        return;
    }
    // The Host header gets host:port, and the shared pointer created here is kept alive by the
    // handlers Start binds.
    std::make_shared<StatsFetch>(io, limits, std::move(done))->Start(endpoints, host + ":" + port);
}

StatsResult StatsClient::Fetch(const std::string& serverUrl, const StatsLimits& limits)
{
    boost::asio::io_context io;
    StatsResult result;
    // This message remains only if run returns without the callback having stored an answer.
    result.error = "fetching the server's statistics failed: no answer";
    FetchAsync(io, serverUrl, limits, [&result](const StatsResult& answer) { result = answer; });
    // run returns once the exchange or the posted failure has finished and no work is left.
    io.run();
    return result;
}

std::map<std::string, int> StatsClient::CountReports(const std::string& body)
{
    // The server writes each report's type as "actionType":"NAME"; action
    // names hold no quote or backslash, so no JSON decoding is needed.
    static const std::string KEY = "\"actionType\":\"";
    std::map<std::string, int> counts;
    // Each match moves the search past the key, and a name with no closing quote ends the scan.
    // The key must appear exactly as written, with no blank after the colon. For example, two
    // "click" reports and one "view" report give {click: 2, view: 1}.
    for (std::size_t at = body.find(KEY); at != std::string::npos; at = body.find(KEY, at)) {
        at += KEY.size();
        const std::size_t end = body.find('"', at);
        if (end == std::string::npos) {
            break;
        }
        ++counts[body.substr(at, end - at)];
    }
    return counts;
}

}  // namespace VunaSim
