/*
 * Binds a host address to a connection pool and creates transactions, which are then owned by the
 * caller. Construct must succeed once before OpenTransactionN will work. Each new transaction is
 * registered in the pool. Cancel and Close accept only transactions whose session pointer is this
 * session. Destruction tells every registered transaction that the session is gone and then closes
 * the pool.
 */
#include "vuna/net/HttpSession.h"

#include <new>

#include "HttpConnectionPool.h"
#include "HttpUrl.h"
#include "vuna/base/Log.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

result Record(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

// The pool is held through a shared_ptr so that each transaction's work can keep a weak reference
// to it and notice when it is gone.
HttpSession::HttpSession() : m_pool(std::make_shared<HttpConnectionPool>()) {}

HttpSession::~HttpSession()
{
    // The transactions belong to their openers and may outlive the session;
    // they stop here and are told that their session is gone.
    const std::vector<HttpTransaction*> transactions = m_pool->GetTransactions();
    for (HttpTransaction* pTransaction : transactions) {
        // This nulls the transaction's session pointer, so its later destruction no longer reaches
        // the closed pool.
        pTransaction->OnSessionGone();
    }
    m_pool->Close();
}

result HttpSession::Construct(const Osp::Base::String& hostAddress)
{
    // A second Construct is refused.
    if (m_constructed) {
        return Record(E_INVALID_STATE);
    }
    std::string address;
    for (char16_t c : hostAddress.ToU16String()) {
        if (c >= 0x80) {
            return Record(E_INVALID_ARG);
        }
        address.push_back(static_cast<char>(c));
    }
    HttpUrl url;
    if (!HttpUrl::Parse(address, url)) {
        return Record(E_INVALID_ARG);
    }
    // The original String is kept, not the narrowed ASCII copy.
    m_hostAddress = hostAddress;
    m_constructed = true;
    return Record(E_SUCCESS);
}

Osp::Base::String HttpSession::GetHostAddress() const
{
    return m_hostAddress;
}

HttpTransaction* HttpSession::OpenTransactionN()
{
    if (!m_constructed) {
        SetLastResult(E_NOT_CONSTRUCTED);
        return nullptr;
    }
    if (DeviceNetwork::Faults().openTransactionFails) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    HttpTransaction* pTransaction = new (std::nothrow) HttpTransaction(*this);
    if (pTransaction == nullptr) {
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    try {
        m_pool->AddTransaction(*pTransaction);
    } catch (const std::bad_alloc&) {
        // Clearing the back pointer stops the destructor from removing the transaction from a pool
        // that never registered it.
        pTransaction->m_pSession = nullptr;
        delete pTransaction;
        SetLastResult(E_OUT_OF_MEMORY);
        return nullptr;
    }
    SetLastResult(E_SUCCESS);
    return pTransaction;
}

result HttpSession::CancelTransaction(HttpTransaction& transaction)
{
    // Rejects transactions of other sessions and those whose session is already gone, since those
    // have a null pointer.
    if (transaction.m_pSession != this) {
        return Record(E_INVALID_ARG);
    }
    transaction.Cancel();
    return Record(E_SUCCESS);
}

result HttpSession::CloseTransaction(HttpTransaction& transaction)
{
    if (transaction.m_pSession != this) {
        return Record(E_INVALID_ARG);
    }
    // The destructor detaches the work and unregisters the transaction; the caller's reference
    // dangles afterwards.
    delete &transaction;  // deleting cancels
    return Record(E_SUCCESS);
}

HttpConnectionPool& HttpSession::GetPool()
{
    return *m_pool;
}

}}}  // namespace Osp::Net::Http
