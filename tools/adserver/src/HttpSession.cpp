#include "HttpSession.h"

#include "AdService.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/beast/http/write.hpp>

namespace adserver {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;

namespace {

// After refusing a request the server stops sending but keeps reading for a moment: closing
// a socket with unread data makes TCP reset the connection, and the client would lose the
// refusal. The drain is bounded in time per read and in bytes overall.
constexpr std::chrono::seconds DRAIN_TIMEOUT{2};
constexpr std::size_t DRAIN_LIMIT = 1024 * 1024;

bool IsHttpError(const beast::error_code& ec)
{
    return ec.category() == beast::error_code(http::error::bad_target).category();
}

}  // namespace

HttpSession::HttpSession(tcp::socket socket, std::shared_ptr<SessionContext> context)
    : m_stream(std::move(socket)), m_buffer(context->headerLimit + 4096), m_context(std::move(context))
{
    ++m_context->activeSessions;
}

HttpSession::~HttpSession()
{
    --m_context->activeSessions;
}

void HttpSession::Start()
{
    DoRead();
}

void HttpSession::Close()
{
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
}

void HttpSession::DoRead()
{
    // A parser reads one message only; each request gets a fresh one.
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(m_context->headerLimit));
    // The largest body any request may bring; narrowed once the head says what it is.
    m_parser->body_limit(AdService::MAX_POST_BYTES);
    m_stream.expires_after(m_context->idleTimeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            beast::bind_front_handler(&HttpSession::OnHeader, shared_from_this()));
}

void HttpSession::OnHeader(beast::error_code ec, std::size_t bytes)
{
    if (ec) {
        OnRead(ec, bytes);
        return;
    }
    // Only a POST to a target that reads one may bring a body.
    const Request& head = m_parser->get();
    const bool takesBody = head.method() == http::verb::post &&
                           AdService::TakesPost(std::string_view(head.target().data(), head.target().size()));
    if (!takesBody && (m_parser->chunked() || m_parser->content_length().value_or(0) > 0)) {
        RejectMalformed(http::error::body_limit);
        return;
    }
    http::async_read(m_stream, m_buffer, *m_parser,
                     beast::bind_front_handler(&HttpSession::OnRead, shared_from_this()));
}

void HttpSession::OnRead(beast::error_code ec, std::size_t)
{
    if (ec == http::error::end_of_stream) {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
    }
    if (ec) {
        RejectMalformed(ec);
        return;
    }
    if (!m_context->service) {
        return;
    }
    DoWrite(Answer(m_parser->get()));
}

void HttpSession::RejectMalformed(beast::error_code ec)
{
    if (!IsHttpError(ec) || ec == http::error::partial_message) {
        // Time-out, reset, or the client went away mid-request: nobody to answer.
        Fail(ec, "read");
        return;
    }
    http::status status = http::status::bad_request;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        status = http::status::request_header_fields_too_large;
    } else if (ec == http::error::body_limit || ec == http::error::unexpected_body) {
        status = http::status::payload_too_large;
    }
    Response response{status, 11};
    response.set(http::field::server, "tavro-adserver");
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(http::obsolete_reason(status)) + "\n";
    response.keep_alive(false);
    response.prepare_payload();
    Log("- - " + std::to_string(response.result_int()) + " (" + ec.message() + ")");
    DoWrite(std::move(response));
}

HttpSession::Response HttpSession::Answer(const Request& request)
{
    Response response;
    response.version(request.version());
    response.keep_alive(request.keep_alive());
    response.set(http::field::server, "tavro-adserver");

    const std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));
    const bool post = AdService::TakesPost(target);
    if (request.method() != (post ? http::verb::post : http::verb::get)) {
        response.result(http::status::method_not_allowed);
        response.set(http::field::allow, post ? "POST" : "GET");
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = post ? "only POST is served here\n" : "only GET is served\n";
    } else if (post) {
        // The body carries the client password: it is never logged.
        const HttpAnswer answer = m_context->service->HandlePost(target, request.body());
        response.result(answer.status);
        response.set(http::field::content_type, answer.contentType);
        response.set(http::field::cache_control, "no-store");
        response.body() = answer.body;
    } else if (target.empty() || target[0] != '/') {
        response.result(http::status::bad_request);
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = "the request target must be a path\n";
    } else {
        // The Host header only helps to build picture addresses; the service checks it.
        const auto host = request[http::field::host];
        const HttpAnswer answer = m_context->service->Handle(target, std::string_view(host.data(), host.size()));
        response.result(answer.status);
        response.set(http::field::content_type, answer.contentType);
        response.set(http::field::cache_control, "no-store");
        response.body() = answer.body;
    }
    response.prepare_payload();
    // The query carries the client password: only the path is logged.
    Log(std::string(request.method_string()) + " " + path + " " + std::to_string(response.result_int()));
    return response;
}

void HttpSession::DoWrite(Response response)
{
    m_response = std::move(response);
    const bool close = m_response.need_eof();
    m_stream.expires_after(m_context->idleTimeout);
    http::async_write(m_stream, m_response,
                      beast::bind_front_handler(&HttpSession::OnWrite, shared_from_this(), close));
}

void HttpSession::OnWrite(bool close, beast::error_code ec, std::size_t)
{
    if (ec) {
        Fail(ec, "write");
        return;
    }
    m_response = {};
    if (!close) {
        DoRead();
        return;
    }
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    DoDrain(0);
}

void HttpSession::DoDrain(std::size_t drained)
{
    if (drained > DRAIN_LIMIT || !m_context->service) {
        Close();
        return;
    }
    m_stream.expires_after(DRAIN_TIMEOUT);
    m_stream.async_read_some(boost::asio::buffer(m_drainBuffer),
                             [self = shared_from_this(), drained](beast::error_code ec, std::size_t bytes) {
                                 if (ec) {
                                     self->Close();
                                     return;
                                 }
                                 self->DoDrain(drained + bytes);
                             });
}

void HttpSession::Fail(beast::error_code ec, const char* what)
{
    // Clients leaving and idle time-outs are part of normal life; anything else is worth a line.
    const bool ordinary = ec == beast::error::timeout || ec == boost::asio::error::operation_aborted ||
                          ec == boost::asio::error::eof || ec == boost::asio::error::connection_reset ||
                          ec == http::error::partial_message || ec == boost::asio::error::broken_pipe;
    if (!ordinary) {
        Log(std::string("connection closed after a failed ") + what + ": " + ec.message());
    }
    Close();
}

void HttpSession::Log(const std::string& line) const
{
    if (m_context->log) {
        *m_context->log << line << '\n';
        m_context->log->flush();
    }
}

}  // namespace adserver
