/*
 * Runs one HTTP request to completion for a caller that only wants the final answer. Start checks
 * its arguments, then builds an Exchange that only the fetch owns. Begin opens a session and
 * transaction, fills in the request, submits it and schedules the time-out. Listener callbacks
 * collect the status and body, and completion or abort goes through Over, which posts Finish to
 * the event loop. Finish runs once, deletes the transaction and hands the answer to the
 * completion. The timer and the posted task hold weak references, so deleting the fetch silences
 * both.
 */
#include "net/HttpFetch.h"

#include <new>
#include <utility>

#include "vuna/base/ByteBuffer.h"
#include "base/Clock.h"
#include "vuna/base/EventLoop.h"
#include "vuna/base/String.h"
#include "vuna/net/HttpSession.h"
#include "vuna/net/HttpTransaction.h"
#include "vuna/net/IHttpTransactionEventListener.h"

namespace Osp { namespace Net { namespace Http {

using Osp::Base::String;
using Osp::Base::Runtime::Clock;

class HttpFetch::Exchange : public IHttpTransactionEventListener, public std::enable_shared_from_this<Exchange> {
public:
    explicit Exchange(Completion done) : m_done(std::move(done)) {}
    ~Exchange() override
    {
        // Frees the pending timer; its callback would find the weak reference expired anyway.
        Clock::Cancel(m_timer);
        // The exchange goes before the listener it reports to.
        m_transaction.reset();
        m_session.reset();
    }

    result Begin(const HttpFetchRequest& request)
    {
        const String url(request.url.c_str());
        m_session.reset(new HttpSession());
        result r = m_session->Construct(url);
        if (IsFailed(r)) {
            return r;
        }
        m_transaction.reset(m_session->OpenTransactionN());
        if (!m_transaction) {
            // A null transaction never yields success: without a recorded failure the result is
            // E_FAILURE.
            return IsFailed(GetLastResult()) ? GetLastResult() : E_FAILURE;
        }
        r = m_transaction->AddHttpTransactionListener(*this);
        // Each later step runs only while r is still a success, so r keeps the first failure and
        // pRequest is used only when it is non-null.
        HttpRequest* pRequest = IsFailed(r) ? nullptr : m_transaction->GetRequest();
        if (!IsFailed(r) && pRequest == nullptr) {
            r = IsFailed(GetLastResult()) ? GetLastResult() : E_FAILURE;
        }
        if (!IsFailed(r)) {
            r = pRequest->SetUri(url);
        }
        if (!IsFailed(r)) {
            r = pRequest->SetMethod(request.method);
        }
        if (!IsFailed(r) && !request.contentType.empty()) {
            r = pRequest->GetHeader()->AddField(String("Content-Type"), String(request.contentType.c_str()));
        }
        if (!IsFailed(r) && !request.body.empty()) {
            Osp::Base::ByteBuffer body;
            r = body.Construct(static_cast<int>(request.body.size()));
            if (!IsFailed(r)) {
                r = body.SetArray(reinterpret_cast<const byte*>(request.body.data()), 0,
                                  static_cast<int>(request.body.size()));
            }
            // Flip makes the written bytes the readable range from position 0, so WriteBody sees
            // the whole body.
            body.Flip();
            if (!IsFailed(r)) {
                r = pRequest->WriteBody(body);
            }
        }
        if (!IsFailed(r)) {
            r = m_transaction->SetResponseBodyLimit(request.maxAnswerBytes);
        }
        if (!IsFailed(r)) {
            r = m_transaction->Submit();
        }
        if (IsFailed(r)) {
            return r;
        }
        // Started only after Submit succeeds, so the time-out covers the exchange from connect to
        // last byte.
        const std::weak_ptr<Exchange> self = weak_from_this();
        m_timer = Clock::Schedule(request.timeoutMs, [self] {
            if (const std::shared_ptr<Exchange> exchange = self.lock()) {
                exchange->m_timer = 0;
                exchange->Finish(E_TIMEOUT);
            }
        });
        // A zero timer id counts as failure; Start then drops the exchange, and its destructor
        // deletes the submitted transaction.
        return m_timer == 0 ? E_OUT_OF_MEMORY : E_SUCCESS;
    }

    void OnTransactionReadyToRead(HttpSession&, HttpTransaction& transaction, int) override
    {
        // The piece is read and freed even after the exchange is decided; only appending is
        // skipped.
        const std::unique_ptr<Osp::Base::ByteBuffer> bytes(transaction.GetResponse()->ReadBodyN());
        if (!bytes || m_over) {
            return;
        }
        try {
            m_answer.body.append(reinterpret_cast<const char*>(bytes->GetPointer()) + bytes->GetPosition(),
                                 static_cast<std::size_t>(bytes->GetRemaining()));
        } catch (const std::bad_alloc&) {
            Over(E_OUT_OF_MEMORY);
        }
    }
    // An abort that carries a non-failure code still ends as E_FAILURE, so success is reported
    // only through completion.
    void OnTransactionAborted(HttpSession&, HttpTransaction&, result r) override
    {
        // The transaction refuses a body above the cap as if memory ran out.
        Over(r == E_OUT_OF_MEMORY ? E_MAX_EXCEEDED : (IsFailed(r) ? r : E_FAILURE));
    }
    void OnTransactionReadyToWrite(HttpSession&, HttpTransaction&, int) override {}
    void OnTransactionHeaderCompleted(HttpSession&, HttpTransaction& transaction, int, bool) override
    {
        m_answer.status = transaction.GetResponse()->GetHttpStatusCode();
        m_answer.statusText = transaction.GetResponse()->GetStatusText();
    }
    void OnTransactionCompleted(HttpSession&, HttpTransaction&) override { Over(E_SUCCESS); }
    void OnTransactionCertVerificationRequiredN(HttpSession&, HttpTransaction&, String* pCert) override
    {
        // The certificate text is owned here and only freed.
        delete pCert;
    }

private:
    // The exchange is decided; the rest happens outside this HTTP callback,
    // where the transaction may be deleted.
    void Over(result r)
    {
        // The first decision wins: an abort arriving after completion posts nothing more.
        if (m_over) {
            return;
        }
        m_over = true;
        const std::weak_ptr<Exchange> self = weak_from_this();
        Osp::Base::Runtime::EventLoop::Post([self, r] {
            if (const std::shared_ptr<Exchange> exchange = self.lock()) {
                exchange->Finish(r);
            }
        });
    }

    void Finish(result r)
    {
        // Guards the race between the posted Finish and the timer, which calls Finish directly.
        if (m_finished) {
            return;  // the other of completion and time-out came first
        }
        m_finished = true;
        m_over = true;
        Clock::Cancel(m_timer);
        m_timer = 0;
        m_transaction.reset();
        m_session.reset();
        m_answer.r = r;
        // Example: status 200 arrives, then the body exceeds the cap; the answer becomes
        // E_MAX_EXCEEDED with status 0 and the partial body dropped.
        if (IsFailed(r)) {
            m_answer.status = 0;
            m_answer.statusText.clear();
            m_answer.body.clear();
        }
        // The completion may delete the fetch, and with it the last owner of
        // this exchange.
        const std::shared_ptr<Exchange> keepAlive = shared_from_this();
        // Moved into locals so both outlive the exchange if done deletes the fetch.
        HttpFetchAnswer answer = std::move(m_answer);
        const Completion done = std::move(m_done);
        done(answer);
    }

    Completion m_done;
    HttpFetchAnswer m_answer;
    Clock::TimerId m_timer = 0;
    bool m_over = false;
    bool m_finished = false;
    std::unique_ptr<HttpSession> m_session;
    std::unique_ptr<HttpTransaction> m_transaction;
};

HttpFetch::HttpFetch() = default;
HttpFetch::~HttpFetch() = default;

result HttpFetch::Start(const HttpFetchRequest& request, Completion done)
{
    // The exchange is kept after completion, so a fetch can be started only once.
    if (m_exchange) {
        return E_INVALID_STATE;
    }
    if (!done || request.maxAnswerBytes == 0 || request.timeoutMs < 1) {
        return E_INVALID_ARG;
    }
    try {
        // Shared ownership must exist before Begin calls weak_from_this.
        std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>(std::move(done));
        const result r = exchange->Begin(request);
        // A failed Begin destroys the exchange here, and done is never called.
        if (IsFailed(r)) {
            return r;
        }
        m_exchange = std::move(exchange);
        return E_SUCCESS;
    } catch (const std::bad_alloc&) {
        return E_OUT_OF_MEMORY;
    }
}

}}}  // namespace Osp::Net::Http
