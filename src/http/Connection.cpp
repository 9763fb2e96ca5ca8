/*
 * Owns one platform HTTP session and the transactions opened on it. Init replaces any session with
 * a new one built for the address; Open creates a transaction that registers itself with the
 * current session. When the session is destroyed it detaches every registered transaction first.
 */
#include "Connection.h"

#include <algorithm>
#include <new>

#include "Request.h"
#include "Transaction.h"
#include "vuna/base/Log.h"
#include "vuna/base/String.h"
#include "vuna/base/StringUtil.h"

namespace Tavro { namespace http {

using Osp::Base::String;
using Osp::Base::Utility::StringUtil;
using util::RefPtr;

Connection::Connection() = default;

Connection::~Connection() = default;

result Connection::Init(const std::string& address)
{
    // Dropped first, so a failed Init leaves no session at all.
    Reset();
    String platformAddress;
    if (IsFailed(StringUtil::Utf8ToString(address, platformAddress))) {
        AppLogException("The session address is not valid UTF-8.");
        return E_INVALID_ARG;
    }
    try {
        boost::scoped_ptr<Impl> pSession(new Impl());
        const result r = pSession->Construct(platformAddress);
        if (IsFailed(r)) {
            AppLogException("Constructing the HTTP session for %s failed: %s", address.c_str(), GetErrorMessage(r));
            return r;
        }
        // Installed only after Construct succeeded; on failure the scoped pointer deletes the
        // half-built session.
        m_pImpl.swap(pSession);
    } catch (const std::bad_alloc&) {
        AppLogException("Out of memory while creating the HTTP session.");
        return E_OUT_OF_MEMORY;
    }
    return E_SUCCESS;
}

RefPtr<Transaction> Connection::Open(const std::string& uri)
{
    try {
        // The transaction attaches itself to the session in its constructor and takes a new
        // request for the URI.
        RefPtr<Transaction> transaction(new Transaction(this));
        transaction->Init(RefPtr<Request>(new Request(uri)));
        return transaction;
    } catch (const std::bad_alloc&) {
        AppLogException("Out of memory while opening a transaction.");
        return RefPtr<Transaction>();
    }
}

void Connection::Reset()
{
    m_pImpl.reset();
}

Connection::Impl::~Impl()
{
    // Runs before the platform session is torn down, so the transactions can
    // still give their platform work back to it.
    while (!m_transactions.empty()) {
        Transaction* transaction = m_transactions.back();
        m_transactions.pop_back();
        // Once detached, the transaction's session pointer is null, so its own destructor no
        // longer calls Detach on this list.
        transaction->DetachSession();
    }
}

void Connection::Impl::Attach(Transaction& transaction)
{
    m_transactions.push_back(&transaction);
}

void Connection::Impl::Detach(Transaction& transaction)
{
    // Removes every entry for the transaction; one not attached changes nothing.
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), &transaction), m_transactions.end());
}

}}  // namespace Tavro::http
