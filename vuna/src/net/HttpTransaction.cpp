#include "vuna/net/HttpTransaction.h"

#include "HttpConnectionPool.h"
#include "HttpText.h"
#include "HttpTransactionWork.h"
#include "vuna/net/HttpSession.h"
#include "vuna/net/HttpSettings.h"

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
    if (m_work) {
        m_work->Detach();
    }
    if (m_pSession != nullptr) {
        m_pSession->GetPool().RemoveTransaction(*this);
    }
}

result HttpTransaction::AddHttpTransactionListener(IHttpTransactionEventListener& listener)
{
    if (HttpFaults::Get().addListener != E_SUCCESS) {
        return Record(HttpFaults::Get().addListener);
    }
    if (m_pListener != nullptr) {
        return Record(E_INVALID_STATE);
    }
    m_pListener = &listener;
    return Record(E_SUCCESS);
}

HttpRequest* HttpTransaction::GetRequest()
{
    if (HttpFaults::Get().getRequestFails) {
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
    if (HttpFaults::Get().submit != E_SUCCESS) {
        return Record(HttpFaults::Get().submit);
    }
    if (m_work || m_bCancelled || m_pListener == nullptr || m_pSession == nullptr) {
        return Record(E_INVALID_STATE);
    }
    std::shared_ptr<HttpTransactionWork> work;
    result r = HttpTransactionWork::Create(*this, m_pSession->GetPool().weak_from_this(), work);
    if (IsFailed(r)) {
        return Record(r);
    }
    r = work->Start();
    if (IsFailed(r)) {
        work->Detach();
        return Record(r);
    }
    m_work = std::move(work);
    if (IHttpRequestObserver* pObserver = HttpTraffic::GetObserver()) {
        std::string uri;
        if (!IsFailed(ToUtf8(m_request.GetUri(), uri))) {
            pObserver->OnHttpRequestSubmitted(uri);
        }
    }
    return Record(E_SUCCESS);
}

result HttpTransaction::SetResponseBodyLimit(std::size_t maxBytes)
{
    if (m_work || m_bCancelled) {
        return Record(E_INVALID_STATE);
    }
    m_maxBodyBytes = maxBytes;
    return Record(E_SUCCESS);
}

void HttpTransaction::Cancel()
{
    m_bCancelled = true;
    if (m_work) {
        m_work->Cancel();
    }
}

void HttpTransaction::OnSessionGone()
{
    m_pSession = nullptr;
    Cancel();
}

}}}  // namespace Osp::Net::Http
