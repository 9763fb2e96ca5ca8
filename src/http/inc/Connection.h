#pragma once
// The HTTP session with the ad server, and the factory of transactions on it.
//
// Reset and destruction discard the session. Transactions opened on it that
// are still referenced stay safe to use: their platform work is cancelled,
// they report nothing more, and a later Start fails with
// "Transaction creation error".

#include <string>
#include <vector>

#include <boost/scoped_ptr.hpp>

#include "RefPtr.h"
#include "vuna/base/Result.h"
#include "vuna/net/HttpSession.h"

namespace Tavro { namespace http {

class Transaction;

class Connection {
public:
    class Impl;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Builds a fresh session for address ("http://host:port/path"),
    // discarding any earlier one. On failure there is no session and the
    // result says why.
    result Init(const std::string& address);
    // A transaction for uri on this connection, not yet started: a GET
    // without body or extra header fields. Never null.
    util::RefPtr<Transaction> Open(const std::string& uri);
    // Discards the session; the next Init builds a new one.
    void Reset();

    // The current session, null before Init and after Reset.
    Impl* GetSession() const { return m_pImpl.get(); }

private:
    boost::scoped_ptr<Impl> m_pImpl;
};

// The platform session itself. It knows the transactions bound to it so
// that, when it goes away, none of them is left pointing at it.
class Connection::Impl : public Osp::Net::Http::HttpSession {
public:
    Impl() = default;
    ~Impl() override;

    void Attach(Transaction& transaction);
    void Detach(Transaction& transaction);

private:
    std::vector<Transaction*> m_transactions;  // not owned
};

}}  // namespace Tavro::http
