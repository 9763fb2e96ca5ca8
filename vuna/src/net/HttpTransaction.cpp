/*
 * Handles one request/response exchange opened by a session. The transaction owns its request and
 * response, plus, once submitted, an HttpTransactionWork that does the network part. The needed
 * order is one listener, an optional body limit, and then a single Submit. Cancel, the session's
 * end and destruction each stop the work. Once m_pSession is null, Submit fails and no listener is
 * called.
 */
#include "vuna/net/HttpTransaction.h"

#include "HttpConnectionPool.h"
#include "HttpText.h"
#include "HttpTransactionWork.h"
#include "vuna/net/HttpSession.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

result Record(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

HttpTransaction::HttpTransaction(HttpSession& session) : m_pSession(&session) {}

HttpTransaction::~HttpTransaction()
{
    // Detach clears the work's back pointer before cancelling it, so handlers still holding the
    // work never reach this deleted transaction.
    if (m_work) {
        m_work->Detach();
    }
    if (m_pSession != nullptr) {
        m_pSession->GetPool().RemoveTransaction(*this);
    }
}

result HttpTransaction::AddHttpTransactionListener(IHttpTransactionEventListener& listener)
{
    if (DeviceNetwork::Faults().addListener != E_SUCCESS) {
        return Record(DeviceNetwork::Faults().addListener);
    }
    // Only one listener is allowed; a second call gets E_INVALID_STATE.
    if (m_pListener != nullptr) {
        return Record(E_INVALID_STATE);
    }
    m_pListener = &listener;
    return Record(E_SUCCESS);
}

HttpRequest* HttpTransaction::GetRequest()
{
    if (DeviceNetwork::Faults().getRequestFails) {
        SetLastResult(E_INVALID_TRANSACTION);
        return nullptr;
    }
    SetLastResult(E_SUCCESS);
    return &m_request;
}

HttpResponse* HttpTransaction::GetResponse()
{
    SetLastResult(E_SUCCESS);
    return &m_response;
}

result HttpTransaction::Submit()
{
    if (DeviceNetwork::Faults().submit != E_SUCCESS) {
        return Record(DeviceNetwork::Faults().submit);
    }
    // Submit works once: an existing work, an earlier cancel, a missing listener or a vanished
    // session all give E_INVALID_STATE.
    if (m_work || m_bCancelled || m_pListener == nullptr || m_pSession == nullptr) {
        return Record(E_INVALID_STATE);
    }
    std::shared_ptr<HttpTransactionWork> work;
    // The pool is passed weakly, so a work whose session died fails with E_INVALID_SESSION instead
    // of keeping the pool alive.
    result r = HttpTransactionWork::Create(*this, m_pSession->GetPool().weak_from_this(), work);
    if (IsFailed(r)) {
        return Record(r);
    }
    r = work->Start();
    if (IsFailed(r)) {
        // Detaching cancels the failed work and ends its in-flight count before it is dropped.
        work->Detach();
        return Record(r);
    }
    m_work = std::move(work);
    if (DeviceNetwork::GetObserver() != nullptr) {
        std::string uri;
        if (!IsFailed(ToUtf8(m_request.GetUri(), uri))) {
            // Held: the observer may not touch the transaction, but the work
            // must outlive the call whatever happens.
            const std::shared_ptr<HttpTransactionWork> held = m_work;
            held->ReportSubmitted(uri);
        }
    }
    return Record(E_SUCCESS);
}

result HttpTransaction::SetResponseBodyLimit(std::size_t maxBytes)
{
    // Create copies the limit at Submit, so later changes could not take effect. A value of 0
    // means the device's maxBodyBytes.
    if (m_work || m_bCancelled) {
        return Record(E_INVALID_STATE);
    }
    m_maxBodyBytes = maxBytes;
    return Record(E_SUCCESS);
}

void HttpTransaction::Cancel()
{
    // The flag is set even without work, so a later Submit is refused.
    m_bCancelled = true;
    if (m_work) {
        m_work->Cancel();
    }
}

void HttpTransaction::OnSessionGone()
{
    // Cleared first, so the destructor skips the pool and Deliver calls no listener.
    m_pSession = nullptr;
    Cancel();
}

}}}  // namespace Osp::Net::Http
