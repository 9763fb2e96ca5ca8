#include "HttpSession.h"

#include "AdService.h"
#include "Utf8Text.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/write.hpp>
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

const char* const CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";

bool IsHttpError(const beast::error_code& ec)
{
    return ec.category() == beast::error_code(http::error::bad_target).category();
}

// An IPv4 client of an IPv6 socket comes as ::ffff:a.b.c.d.
bool IsLoopback(const tcp::socket& socket)
{
    beast::error_code ec;
    const boost::asio::ip::address address = socket.remote_endpoint(ec).address();
    if (ec) {
        return false;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).is_loopback();
    }
    return address.is_loopback();
}

std::string_view View(beast::string_view text)
{
    return std::string_view(text.data(), text.size());
}

}  // namespace

HttpSession::HttpSession(tcp::socket socket, std::shared_ptr<SessionContext> context)
    : m_stream(std::move(socket)), m_buffer(context->headerLimit + 4096), m_context(std::move(context)),
      m_loopbackPeer(IsLoopback(m_stream.socket()))
{}

void HttpSession::Start()
{
    DoRead();
}

void HttpSession::Close()
{
    SetPhase(Phase::Closed);
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    m_stream.close();
}

void HttpSession::SetPhase(Phase phase)
{
    if (m_phase != Phase::Closed) {
        m_phase = phase;
        m_phaseStart = std::chrono::steady_clock::now();
    }
}

void HttpSession::DoRead()
{
    SetPhase(Phase::Reading);
    // A parser reads one message only; each request gets a fresh one.
    m_parser.emplace();
    m_parser->header_limit(static_cast<std::uint32_t>(m_context->headerLimit));
    // The largest body any request may bring; narrowed once the head says what it is.
    m_parser->body_limit(AdService::MAX_POST_BYTES);
    // One deadline for the whole head: a client sending a byte now and then gains nothing.
    m_stream.expires_after(m_requests == 0 ? m_context->headerTimeout : m_context->idleTimeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            beast::bind_front_handler(&HttpSession::OnHeader, shared_from_this()));
}

void HttpSession::OnHeader(beast::error_code ec, std::size_t bytes)
{
    if (ec) {
        OnRead(ec, bytes);
        return;
    }
    const Request& head = m_parser->get();
    if (head.count(http::field::host) != 1 || !m_context->hosts.Allows(View(head[http::field::host]))) {
        Refuse(http::status::misdirected_request, "this server answers to its own address only\n", "foreign Host");
        return;
    }
    if (head.count(http::field::transfer_encoding) != 0) {
        // A coding the server would ignore changes what the body means: refused, not skipped.
        std::string coding(View(head[http::field::transfer_encoding]));
        boost::algorithm::trim(coding);
        if (head.count(http::field::transfer_encoding) != 1 || !boost::algorithm::iequals(coding, "chunked")) {
            Refuse(http::status::not_implemented, "only the chunked transfer coding is understood\n",
                   "transfer coding");
            return;
        }
    }
    // Only a POST to a target that reads one may bring a body.
    const bool takesBody = head.method() == http::verb::post && AdService::TakesPost(View(head.target()));
    if (!takesBody && (m_parser->chunked() || m_parser->content_length().value_or(0) > 0)) {
        RejectMalformed(http::error::body_limit);
        return;
    }
    const std::string_view expect = View(head[http::field::expect]);
    if (head.count(http::field::expect) != 0 && !boost::algorithm::iequals(expect, "100-continue")) {
        Refuse(http::status::expectation_failed, "only 100-continue is understood\n", "expectation");
        return;
    }
    if (takesBody && !expect.empty() && !m_parser->is_done()) {
        // The client waits for this before sending its body.
        m_stream.expires_after(m_context->headerTimeout);
        boost::asio::async_write(m_stream, boost::asio::buffer(CONTINUE, std::char_traits<char>::length(CONTINUE)),
                                 [self = shared_from_this()](beast::error_code writeError, std::size_t) {
                                     if (writeError) {
                                         self->Fail(writeError, "write");
                                         return;
                                     }
                                     self->ReadBody();
                                 });
        return;
    }
    ReadBody();
}

void HttpSession::ReadBody()
{
    m_stream.expires_after(m_context->headerTimeout);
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
    ++m_requests;
    SetPhase(Phase::Answering);
    const Request& request = m_parser->get();
    const std::string target(request.target());
    const bool post = AdService::TakesPost(target);
    if (request.method() != (post ? http::verb::post : http::verb::get)) {
        Response response = Answer(request, HttpAnswer{405, "text/plain; charset=utf-8",
                                                       post ? "only POST is served here\n" : "only GET is served\n"});
        response.set(http::field::allow, post ? "POST" : "GET");
        DoWrite(std::move(response));
        return;
    }
    if (!post) {
        HttpAnswer answer = target.empty() || target[0] != '/'
                                ? HttpAnswer{400, "text/plain; charset=utf-8", "the request target must be a path\n"}
                                : m_context->service->Handle(target, View(request[http::field::host]),
                                                             m_loopbackPeer ? AdService::Peer::Loopback
                                                                            : AdService::Peer::Other);
        DoWrite(Answer(request, std::move(answer)));
        return;
    }
    // The body carries the client password: it is never logged.
    AdService::PostWork work = m_context->service->PreparePost(target, request.body());
    if (work.answer || !work.slow) {
        DoWrite(Answer(request, work.answer ? *work.answer : HttpAnswer{500, "text/plain; charset=utf-8", "\n"}));
        return;
    }
    if (!m_context->slowWork) {
        DoWrite(Answer(request, work.slow()));
        return;
    }
    auto done = [self = shared_from_this()](HttpAnswer answer) {
        if (self->m_phase == Phase::Closed || !self->m_context->service) {
            return;
        }
        self->DoWrite(self->Answer(self->m_parser->get(), std::move(answer)));
    };
    if (!m_context->slowWork(std::move(work.slow), std::move(done))) {
        DoWrite(Answer(request, AdService::BusyAnswer(target)));
    }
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
    Refuse(status, std::string(http::obsolete_reason(status)) + "\n", ec.message());
}

void HttpSession::Refuse(http::status status, const std::string& message, const std::string& reason)
{
    Response response{status, 11};
    response.set(http::field::server, "tavro-adserver");
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(false);
    SetBody(response, std::make_shared<const std::string>(message));
    Log("- - " + std::to_string(response.result_int()) + " (" + reason + ")");
    DoWrite(std::move(response));
}

void HttpSession::SetBody(Response& response, std::shared_ptr<const std::string> body)
{
    m_body = std::move(body);
    response.body() = Response::body_type::value_type(m_body->data(), m_body->size());
    response.prepare_payload();
}

HttpSession::Response HttpSession::Answer(const Request& request, HttpAnswer answer)
{
    Response response;
    response.version(request.version());
    // A connection serves a bounded number of requests, then makes room for others.
    response.keep_alive(request.keep_alive() && m_requests < m_context->maxRequests);
    response.result(answer.status);
    response.set(http::field::server, "tavro-adserver");
    response.set(http::field::content_type, answer.contentType);
    response.set(http::field::cache_control, "no-store");
    // Every answer is what its type says: a browser guesses no script out of a report's text.
    response.set("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : answer.headers) {
        response.set(name, value);
    }
    SetBody(response, answer.sharedBody ? answer.sharedBody : std::make_shared<const std::string>(std::move(answer.body)));
    // The query carries the client password: only the path is logged.
    const std::string target(request.target());
    Log(std::string(request.method_string()) + " " + target.substr(0, target.find('?')) + " " +
        std::to_string(response.result_int()));
    return response;
}

void HttpSession::DoWrite(Response response)
{
    SetPhase(Phase::Writing);
    m_response = std::move(response);
    const bool close = m_response.need_eof();
    // The whole answer within one deadline: a client that does not read holds its slot only so long.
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
    m_body.reset();
    if (!close) {
        DoRead();
        return;
    }
    // After refusing a request the server stops sending but keeps reading for a moment:
    // closing a socket with unread data makes TCP reset the connection, and the client would
    // lose the answer. The drain is bounded in time and bytes overall.
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    SetPhase(Phase::Draining);
    m_stream.expires_after(m_context->drainTimeout);
    DoDrain(0);
}

void HttpSession::DoDrain(std::size_t drained)
{
    if (drained > m_context->drainLimit || !m_context->service) {
        Close();
        return;
    }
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
        // Request targets come from clients: no raw byte of theirs reaches the terminal.
        *m_context->log << Utf8Text::Escaped(line) << '\n';
        m_context->log->flush();
    }
}

}  // namespace adserver
