#include "HttpTransactionWork.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <exception>
#include <new>
#include <utility>

#include "HttpConnection.h"
#include "HttpConnectionPool.h"
#include "HttpText.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/Log.h"
#include "vuna/net/HttpSession.h"
#include "net/HttpSettings.h"
#include "vuna/net/HttpTransaction.h"

// How failures end a transaction (the result given to OnTransactionAborted):
//
//   Failure                                                     Result
//   ----------------------------------------------------------  ---------------------
//   host name does not resolve                                   E_NETWORK_UNAVAILABLE
//   network down or unreachable                                  E_NETWORK_UNAVAILABLE
//   connection refused, host unreachable (the log and the         E_HOST_UNREACHABLE
//     traffic observer say which, with the address)
//   not resolved, connected and (https) through the handshake
//     within connectTimeoutMs                                    E_TIMEOUT
//   request not written within sendTimeoutMs                     E_TIMEOUT
//   no response head within responseTimeoutMs of the request     E_NO_RESPONSE
//   no further body bytes within responseTimeoutMs of the last   E_NO_RESPONSE
//   reset, or closed before the response is complete             E_CONNECTION_RESET
//   body larger than the transaction's cap or maxBodyBytes       E_OUT_OF_MEMORY
//     (announced or received)
//   response head larger than 64 KiB                             E_OUT_OF_MEMORY
//   the answer is not HTTP, or the TLS is broken                 E_READ_FAILED
//   certificate or host name rejected, after
//     OnTransactionCertVerificationRequiredN                     E_SERVICE_NOT_ALLOWED
//   no TLS context (OpenSSL failed)                              E_INTERNAL_ERROR
//   memory runs out                                              E_OUT_OF_MEMORY
//
// An HTTP error status is not a failure. A kept connection that the server
// closed before any byte of the answer came back gets the request once more
// on a new connection; only that second attempt's failure is reported.

namespace Osp { namespace Net { namespace Http {

using Osp::Base::Runtime::Clock;

namespace {

// The largest body piece read (and handed on) at once: what one socket read
// of the connection gives.
constexpr std::size_t PIECE_BYTES = 64 * 1024;

const char* MethodName(NetHttpMethod method)
{
    switch (method) {
    case NET_HTTP_METHOD_GET:
        return "GET";
    case NET_HTTP_METHOD_OPTIONS:
        return "OPTIONS";
    case NET_HTTP_METHOD_HEAD:
        return "HEAD";
    case NET_HTTP_METHOD_DELETE:
        return "DELETE";
    case NET_HTTP_METHOD_TRACE:
        return "TRACE";
    case NET_HTTP_METHOD_POST:
        return "POST";
    case NET_HTTP_METHOD_PUT:
        return "PUT";
    case NET_HTTP_METHOD_CONNECT:
        return "CONNECT";
    }
    return "GET";
}

bool ContainsTokenNoCase(const std::string& value, const std::string& token)
{
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower.find(token) != std::string::npos;
}

}  // namespace

result HttpTransactionWork::Create(HttpTransaction& transaction, std::weak_ptr<HttpConnectionPool> pool,
                                   std::shared_ptr<HttpTransactionWork>& out)
{
    HttpRequest& request = transaction.m_request;
    const Osp::Base::String uriText = request.GetUri();
    std::string uri;
    for (char16_t c : uriText.ToU16String()) {
        uri.push_back(static_cast<char>(c));  // SetUri let only ASCII through
    }
    HttpUrl url;
    if (uri.empty() || !HttpUrl::Parse(uri, url)) {
        return E_INVALID_ARG;
    }
    try {
        auto work = std::make_shared<HttpTransactionWork>(transaction, std::move(pool));
        const NetHttpMethod method = request.GetMethod();
        const std::string target =
            method == NET_HTTP_METHOD_CONNECT ? url.host + ":" + std::to_string(url.port) : url.target;
        std::string fields;
        bool hasHost = false;
        bool hasUserAgent = false;
        for (const auto& field : request.GetHeader()->GetFields()) {
            // The body's framing is ours to write; a second length would make
            // the request ambiguous.
            if (EqualsNoCase(field.first, "Content-Length") || EqualsNoCase(field.first, "Transfer-Encoding")) {
                continue;
            }
            hasHost = hasHost || EqualsNoCase(field.first, "Host");
            hasUserAgent = hasUserAgent || EqualsNoCase(field.first, "User-Agent");
            if (EqualsNoCase(field.first, "Connection") && ContainsTokenNoCase(field.second, "close")) {
                work->m_keepAlive = false;
            }
            fields.append(field.first).append(": ").append(field.second).append("\r\n");
        }
        std::string& head = work->m_head;
        head.append(MethodName(method)).append(" ").append(target).append(" HTTP/1.1\r\n");
        if (!hasHost) {
            head.append("Host: ").append(url.HostField()).append("\r\n");
        }
        if (!hasUserAgent) {
            head.append("User-Agent: Vuna/1.0\r\n");
        }
        head.append(fields);
        if (!request.GetBody().empty() || method == NET_HTTP_METHOD_POST || method == NET_HTTP_METHOD_PUT) {
            head.append("Content-Length: ").append(std::to_string(request.GetBody().size())).append("\r\n");
        }
        head.append("\r\n");
        work->m_body = request.GetBody();
        work->m_headRequest = method == NET_HTTP_METHOD_HEAD;
        work->m_maxBodyBytes = transaction.m_maxBodyBytes;
        work->m_url = std::move(url);
        out = std::move(work);
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
    return E_SUCCESS;
}

template <typename Raise>
bool HttpTransactionWork::Deliver(Raise raise)
{
    if (!IsLive()) {
        return false;
    }
    HttpTransaction& transaction = *m_pTransaction;
    if (transaction.m_pSession == nullptr || transaction.m_pListener == nullptr) {
        return false;
    }
    // The listener may delete the transaction, and with it the transaction's
    // share of this work.
    std::shared_ptr<HttpTransactionWork> self = shared_from_this();
    raise(*transaction.m_pListener, *transaction.m_pSession, transaction);
    return IsLive();
}

HttpTransactionWork::HttpTransactionWork(HttpTransaction& transaction, std::weak_ptr<HttpConnectionPool> pool)
    : m_pTransaction(&transaction), m_pool(std::move(pool))
{}

HttpTransactionWork::~HttpTransactionWork()
{
    Disarm();
    EndExchange();
}

result HttpTransactionWork::Start()
{
    m_inFlight = true;
    DeviceNetwork::OnExchangeStarted();
    // On a connection kept from an earlier exchange with the same server the
    // request goes out at once, a turn of the event loop sooner: sending
    // only starts the write, whose end, like every step's, is handled from
    // the loop, so no listener is called before Submit returns. A new
    // connection is made from the loop, where its failures are told.
    const std::shared_ptr<HttpConnectionPool> pool = m_pool.lock();
    if (pool && SendOnIdleConnection(*pool)) {
        return E_SUCCESS;
    }
    try {
        auto self = shared_from_this();
        Osp::Base::Runtime::EventLoop::Post([self] { self->Begin(); });
    } catch (const std::bad_alloc&) {
        EndExchange();
        return E_OUT_OF_MEMORY;
    }
    return E_SUCCESS;
}

void HttpTransactionWork::ReportSubmitted(const std::string& uri)
{
    Osp::Hooks::ITrafficObserver* pObserver = DeviceNetwork::GetObserver();
    if (pObserver == nullptr) {
        return;
    }
    try {
        m_pObserved.reset(new Observed);
        m_pObserved->id = DeviceNetwork::NextExchangeId();
        m_pObserved->uri = uri;
        Osp::Hooks::TrafficRequest request;
        request.id = m_pObserved->id;
        request.method = m_head.substr(0, m_head.find(' '));
        request.uri = uri;
        pObserver->OnRequestSent(request);
    } catch (const std::bad_alloc&) {
        AppLogException("No memory to tell the traffic observer of a request to %s.", m_url.ConnectionKey().c_str());
        m_pObserved.reset();
    }
}

void HttpTransactionWork::ReportAnswer()
{
    const std::unique_ptr<Observed> observed = std::move(m_pObserved);
    Osp::Hooks::ITrafficObserver* pObserver = DeviceNetwork::GetObserver();
    if (!observed || pObserver == nullptr) {
        return;
    }
    Osp::Hooks::TrafficAnswer answer;
    answer.id = observed->id;
    answer.uri = std::move(observed->uri);
    answer.status = observed->status;
    answer.contentType = std::move(observed->contentType);
    answer.bodyBytes = observed->bodyBytes;
    answer.body = std::move(observed->body);
    pObserver->OnAnswerReceived(answer);
}

void HttpTransactionWork::ReportFailure(result reason, bool cancelled, const std::string& detail)
{
    const std::unique_ptr<Observed> observed = std::move(m_pObserved);
    Osp::Hooks::ITrafficObserver* pObserver = DeviceNetwork::GetObserver();
    if (!observed || pObserver == nullptr) {
        return;
    }
    Osp::Hooks::TrafficFailure failure;
    failure.id = observed->id;
    failure.uri = std::move(observed->uri);
    failure.reason = reason;
    failure.cancelled = cancelled;
    failure.detail = detail;
    pObserver->OnExchangeFailed(failure);
}

void HttpTransactionWork::EndExchange()
{
    if (m_inFlight) {
        m_inFlight = false;
        DeviceNetwork::OnExchangeEnded();
    }
}

void HttpTransactionWork::Cancel()
{
    if (m_phase != Phase::Finished) {
        ReportFailure(E_SUCCESS, true);
    }
    m_cancelled = true;
    Disarm();
    EndExchange();
    // Pending handlers keep what they use alive; they find the work cancelled.
    m_connection.reset();
}

void HttpTransactionWork::Detach()
{
    m_pTransaction = nullptr;
    Cancel();
}

void HttpTransactionWork::Begin()
{
    if (IsLive()) {
        Connect(true);
    }
}

void HttpTransactionWork::Connect(bool mayReuse)
{
    m_phase = Phase::Connecting;
    std::shared_ptr<HttpConnectionPool> pool = m_pool.lock();
    if (!pool) {
        Fail(E_INVALID_SESSION);
        return;
    }
    if (mayReuse && SendOnIdleConnection(*pool)) {
        return;
    }
    const std::string key = m_url.ConnectionKey();
    m_reused = false;
    std::shared_ptr<boost::asio::ssl::context> tls;
    if (m_url.secure) {
        tls = pool->GetTlsContext();
        if (!tls) {
            Fail(E_INTERNAL_ERROR);
            return;
        }
    }
    try {
        m_connection.reset(new HttpConnection(m_url, tls));
    } catch (const std::exception& e) {
        AppLogException("Creating a connection to %s failed: %s", key.c_str(), e.what());
        Fail(E_OUT_OF_MEMORY);
        return;
    }
    Arm(DeviceNetwork::Settings().connectTimeoutMs, E_TIMEOUT);
    auto self = shared_from_this();
    m_connection->AsyncConnect([self](result r) { self->OnConnected(r); });
}

bool HttpTransactionWork::SendOnIdleConnection(HttpConnectionPool& pool)
{
    std::unique_ptr<HttpConnection> idle = pool.TakeIdle(m_url.ConnectionKey());
    if (!idle) {
        return false;
    }
    m_connection = std::move(idle);
    m_reused = true;
    Send();
    return true;
}

void HttpTransactionWork::OnConnected(result r)
{
    if (!Resume(r)) {
        return;
    }
    if (IsFailed(r)) {
        if (m_connection && m_connection->IsCertRejected()) {
            Osp::Base::String* pCert = nullptr;
            try {
                pCert = new Osp::Base::String(m_connection->GetPeerCertPem().c_str());
            } catch (const std::bad_alloc&) {
                AppLogException("No memory for the rejected certificate of %s.", m_url.ConnectionKey().c_str());
            }
            if (pCert != nullptr) {
                const bool live = Deliver([pCert](IHttpTransactionEventListener& listener, HttpSession& session,
                                                  HttpTransaction& transaction) {
                    listener.OnTransactionCertVerificationRequiredN(session, transaction, pCert);
                });
                if (!live) {
                    return;
                }
            }
        }
        Fail(r, m_connection ? m_connection->GetConnectFailure() : std::string());
        return;
    }
    Send();
}

void HttpTransactionWork::Send()
{
    m_phase = Phase::Sending;
    Arm(DeviceNetwork::Settings().sendTimeoutMs, E_TIMEOUT);
    auto self = shared_from_this();
    m_connection->AsyncSend(m_head, m_body, [self](result r) { self->OnSent(r); });
}

void HttpTransactionWork::OnSent(result r)
{
    if (!Resume(r)) {
        return;
    }
    if (IsFailed(r)) {
        if (!RetryOnFreshConnection(r)) {
            Fail(r);
        }
        return;
    }
    ReadHead();
}

void HttpTransactionWork::ReadHead()
{
    m_phase = Phase::AwaitingHead;
    Arm(DeviceNetwork::Settings().responseTimeoutMs, E_NO_RESPONSE);
    auto self = shared_from_this();
    const std::size_t maxBodyBytes = m_maxBodyBytes != 0 ? m_maxBodyBytes : DeviceNetwork::Settings().maxBodyBytes;
    m_connection->AsyncReadHead(m_headRequest, maxBodyBytes, [self](result r) { self->OnHead(r); });
}

void HttpTransactionWork::OnHead(result r)
{
    if (!Resume(r)) {
        return;
    }
    if (IsFailed(r)) {
        if (!RetryOnFreshConnection(r)) {
            Fail(r);
        }
        return;
    }
    HttpResponse& response = m_pTransaction->m_response;
    const int status = m_connection->GetStatusCode();
    try {
        response.SetStatus(status, m_connection->GetStatusText());
        m_connection->CopyHeaderTo(*response.GetHeader());
        if (m_pObserved) {
            m_pObserved->status = status;
            for (const auto& field : response.GetHeader()->GetFields()) {
                if (EqualsNoCase(field.first, "Content-Type")) {
                    m_pObserved->contentType = field.second;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        Fail(E_OUT_OF_MEMORY);
        return;
    }
    const int headSize = static_cast<int>(std::min<std::size_t>(m_connection->GetHeadSize(), INT_MAX));
    const bool authRequired = status == 401 || status == 407;
    const bool live = Deliver([headSize, authRequired](IHttpTransactionEventListener& listener, HttpSession& session,
                                                       HttpTransaction& transaction) {
        listener.OnTransactionHeaderCompleted(session, transaction, headSize, authRequired);
    });
    if (!live) {
        return;
    }
    if (m_connection->IsMessageDone()) {
        Complete();
    } else {
        NoteProgress();
        ReadBody();
    }
}

void HttpTransactionWork::ReadBody()
{
    // The response's limit, armed with the head, runs on: no timer is set per piece.
    m_phase = Phase::ReadingBody;
    // A piece as large as what is announced to come, or as one socket read.
    const std::size_t announced = m_connection->GetAnnouncedRemaining();
    const std::size_t room = announced > 0 ? std::min(announced, PIECE_BYTES) : PIECE_BYTES;
    auto self = shared_from_this();
    m_connection->AsyncReadBody(room, [self](result r) { self->OnBody(r); });
}

void HttpTransactionWork::OnBody(result r)
{
    if (!Resume(r)) {
        return;
    }
    if (IsFailed(r)) {
        Fail(r);
        return;
    }
    const std::size_t pieceSize = m_connection->GetPieceSize();
    if (pieceSize > 0) {
        NoteProgress();
        HttpResponse& response = m_pTransaction->m_response;
        try {
            std::unique_ptr<byte[]> piece = m_connection->TakePiece();
            if (m_pObserved) {
                const std::size_t limit = Osp::Hooks::TrafficAnswer::MAX_OBSERVED_BODY_BYTES;
                const std::size_t kept = std::min(pieceSize, limit - std::min(limit, m_pObserved->body.size()));
                m_pObserved->body.append(reinterpret_cast<const char*>(piece.get()), kept);
                m_pObserved->bodyBytes += pieceSize;
            }
            response.PutBody(std::move(piece), pieceSize);
        } catch (const std::bad_alloc&) {
            Fail(E_OUT_OF_MEMORY);
            return;
        }
        const int available = static_cast<int>(std::min<std::size_t>(response.GetPendingSize(), INT_MAX));
        const bool live = Deliver(
            [available](IHttpTransactionEventListener& listener, HttpSession& session, HttpTransaction& transaction) {
                listener.OnTransactionReadyToRead(session, transaction, available);
            });
        if (!live) {
            return;
        }
    }
    if (m_connection->IsMessageDone()) {
        Complete();
    } else {
        ReadBody();
    }
}

bool HttpTransactionWork::RetryOnFreshConnection(result r)
{
    // Servers close idle connections whenever they like; a request that met
    // such a close before any answer came back never reached the application.
    if (!m_reused || m_retried || r != E_CONNECTION_RESET || !m_connection || m_connection->HasResponseBytes()) {
        return false;
    }
    m_retried = true;
    AppLogDebug("A kept connection to %s was closed; sending again on a new one.", m_url.ConnectionKey().c_str());
    m_connection.reset();
    Connect(false);
    return true;
}

void HttpTransactionWork::Complete()
{
    m_phase = Phase::Finished;
    Disarm();
    EndExchange();
    if (m_keepAlive && m_connection->IsReusable()) {
        if (std::shared_ptr<HttpConnectionPool> pool = m_pool.lock()) {
            pool->PutIdle(std::move(m_connection));
        }
    }
    m_connection.reset();
    ReportAnswer();
    Deliver([](IHttpTransactionEventListener& listener, HttpSession& session, HttpTransaction& transaction) {
        listener.OnTransactionCompleted(session, transaction);
    });
}

void HttpTransactionWork::Fail(result r, const std::string& detail)
{
    m_phase = Phase::Finished;
    Disarm();
    EndExchange();
    m_connection.reset();
    if (detail.empty()) {
        AppLogException("The transaction with %s was aborted: %s", m_url.ConnectionKey().c_str(), GetErrorMessage(r));
    } else {
        AppLogException("The transaction with %s was aborted: %s.", m_url.ConnectionKey().c_str(), detail.c_str());
    }
    ReportFailure(r, false, detail);
    Deliver([r](IHttpTransactionEventListener& listener, HttpSession& session, HttpTransaction& transaction) {
        listener.OnTransactionAborted(session, transaction, r);
    });
}

bool HttpTransactionWork::Resume(result& r)
{
    if (!IsLive() || m_phase == Phase::Finished) {
        return false;
    }
    // The timer stays armed: the next step re-arms it (Arm), the response's
    // pieces only note progress, and the end of the work disarms it.
    if (m_expired != E_SUCCESS) {
        r = m_expired;  // the step ended because its time ran out
    }
    return true;
}

void HttpTransactionWork::Arm(int timeoutMs, result onExpiry)
{
    m_expired = E_SUCCESS;
    m_stepTimeoutMs = std::max(timeoutMs, 0);
    m_stepExpiry = onExpiry;
    m_lastProgressTicks = Clock::GetTicks();
    if (m_timer != 0 && m_timerTicks <= m_lastProgressTicks + m_stepTimeoutMs) {
        return;  // it fires first and then waits on for this step
    }
    Disarm();
    Schedule(m_stepTimeoutMs);
}

void HttpTransactionWork::Schedule(std::int64_t delayMs)
{
    std::weak_ptr<HttpTransactionWork> weak = shared_from_this();
    m_timerTicks = Clock::GetTicks() + delayMs;
    m_timer = Clock::Schedule(delayMs, [weak] {
        if (std::shared_ptr<HttpTransactionWork> self = weak.lock()) {
            self->OnTimeout();
        }
    });
    if (m_timer == 0) {
        AppLogException("No time limit could be set for %s.", m_url.ConnectionKey().c_str());
    }
}

void HttpTransactionWork::NoteProgress()
{
    m_lastProgressTicks = Clock::GetTicks();
}

void HttpTransactionWork::Disarm()
{
    if (m_timer != 0) {
        Clock::Cancel(m_timer);
        m_timer = 0;
    }
}

void HttpTransactionWork::OnTimeout()
{
    m_timer = 0;
    if (!IsLive() || m_phase == Phase::Finished) {
        return;
    }
    // A later step, or bytes received since, moved the limit on.
    const std::int64_t idle = Clock::GetTicks() - m_lastProgressTicks;
    if (idle < m_stepTimeoutMs) {
        Schedule(m_stepTimeoutMs - idle);
        return;
    }
    // Closing ends the pending step; its handler then reports the time-out
    // from the event loop, like any other failure.
    m_expired = m_stepExpiry;
    if (m_connection) {
        m_connection->Close();
    }
}

}}}  // namespace Osp::Net::Http
