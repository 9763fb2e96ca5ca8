#pragma once
// The network side of one submitted transaction: connect (or take an idle
// connection), send, read the head, read the body piece by piece, and raise
// the listener's events. Every step has its time limit on the platform clock;
// the response (head and body) is one step whose limit counts from the last
// bytes received.
//
// The transaction owns a share of this object and pending I/O handlers hold
// the others, so it outlives whatever is in flight. The transaction clears the
// back-pointer when it goes away (Detach); the session stops it when it goes
// away (Cancel). After either, nothing is delivered.

#include <cstdint>
#include <memory>
#include <string>

#include "HttpUrl.h"
#include "base/Clock.h"
#include "vuna/base/Result.h"

namespace Osp { namespace Net { namespace Http {

class HttpConnection;
class HttpConnectionPool;
class HttpTransaction;
class IHttpTransactionEventListener;
class HttpSession;

class HttpTransactionWork : public std::enable_shared_from_this<HttpTransactionWork> {
public:
    // Builds the request bytes from the transaction's request; the body is
    // copied once, so the transaction's request stays readable.
    // E_INVALID_ARG when the request has no valid URI.
    static result Create(HttpTransaction& transaction, std::weak_ptr<HttpConnectionPool> pool,
                         std::shared_ptr<HttpTransactionWork>& out);

    HttpTransactionWork(HttpTransaction& transaction, std::weak_ptr<HttpConnectionPool> pool);
    ~HttpTransactionWork();
    HttpTransactionWork(const HttpTransactionWork&) = delete;
    HttpTransactionWork& operator=(const HttpTransactionWork&) = delete;

    // Queues the first step; nothing happens inside this call.
    result Start();
    void Cancel();
    void Detach();
    // Tells the device's traffic observer, if there is one, of the request
    // (uri as the app set it); its answer or failure will follow.
    void ReportSubmitted(const std::string& uri);

private:
    enum class Phase { Created, Connecting, Sending, AwaitingHead, ReadingBody, Finished };

    void Begin();
    void Connect(bool mayReuse);
    // Sends on a connection the pool kept to the same server; false when it has none.
    bool SendOnIdleConnection(HttpConnectionPool& pool);
    void OnConnected(result r);
    void Send();
    void OnSent(result r);
    void ReadHead();
    void OnHead(result r);
    void ReadBody();
    void OnBody(result r);
    bool RetryOnFreshConnection(result r);
    void Complete();
    // detail: what the result does not say, in words ("the server at
    // 127.0.0.1:9 refused the connection"), for the log and the observer.
    void Fail(result r, const std::string& detail = std::string());

    // Common start of every I/O completion: false when the work is over.
    bool Resume(result& r);
    // Starts a step's time limit. The one timer is moved only when the new
    // limit ends sooner than it fires; NoteProgress restarts the count
    // without touching it. When it fires it looks at the step's limit and
    // the last progress, and either ends the step or waits on.
    void Arm(int timeoutMs, result onExpiry);
    void Schedule(std::int64_t delayMs);
    void NoteProgress();
    void Disarm();
    void OnTimeout();
    bool IsLive() const { return !m_cancelled && m_pTransaction != nullptr; }
    // Leaves the count of exchanges in flight, once.
    void EndExchange();
    // What the traffic observer is told at the end: once, for an exchange
    // that ReportSubmitted announced.
    void ReportAnswer();
    void ReportFailure(result reason, bool cancelled, const std::string& detail = std::string());

    template <typename Raise>
    bool Deliver(Raise raise);

    HttpTransaction* m_pTransaction;  // not owned; cleared by Detach
    std::weak_ptr<HttpConnectionPool> m_pool;
    HttpUrl m_url;
    std::string m_head;
    std::string m_body;
    bool m_headRequest = false;
    bool m_keepAlive = true;
    std::size_t m_maxBodyBytes = 0;  // the transaction's own cap; 0: the device's setting

    Phase m_phase = Phase::Created;
    std::unique_ptr<HttpConnection> m_connection;
    bool m_reused = false;
    bool m_retried = false;
    bool m_cancelled = false;
    Osp::Base::Runtime::Clock::TimerId m_timer = 0;
    std::int64_t m_timerTicks = 0;  // when m_timer fires
    int m_stepTimeoutMs = 0;
    result m_stepExpiry = E_SUCCESS;  // what the step ends with when its time runs out
    std::int64_t m_lastProgressTicks = 0;
    result m_expired = E_SUCCESS;  // the time-out that ended the pending step
    bool m_inFlight = false;       // counted in DeviceNetwork

    // Kept for the traffic observer while one watches this exchange.
    struct Observed {
        std::uint64_t id = 0;
        std::string uri;
        int status = 0;
        std::string contentType;
        std::size_t bodyBytes = 0;
        std::string body;  // the first bytes, up to the observer's limit
    };
    std::unique_ptr<Observed> m_pObserved;
};

}}}  // namespace Osp::Net::Http
