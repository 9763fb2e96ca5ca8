#pragma once
// A session with one server. Transactions opened on it reuse its keep-alive
// connections to the server of the session's address (requests to another
// host get a connection of their own). Deleting the session cancels its
// running transactions; the transactions themselves belong to their opener.

#include <memory>

#include "vuna/base/String.h"
#include "vuna/net/HttpTransaction.h"

namespace Osp { namespace Net { namespace Http {

class HttpConnectionPool;  // private to the platform

class HttpSession {
public:
    HttpSession();
    virtual ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // hostAddress: an absolute http or https address ("http://host:port/path");
    // E_INVALID_ARG otherwise, E_INVALID_STATE when already constructed.
    result Construct(const Osp::Base::String& hostAddress);
    Osp::Base::String GetHostAddress() const;

    // A new transaction the caller owns (delete it, or CloseTransaction).
    // Null with E_NOT_CONSTRUCTED before Construct.
    HttpTransaction* OpenTransactionN();
    // Stops the transaction's work; nothing more reaches its listener.
    result CancelTransaction(HttpTransaction& transaction);
    // Cancels and deletes the transaction.
    result CloseTransaction(HttpTransaction& transaction);

    HttpConnectionPool& GetPool();

private:
    std::shared_ptr<HttpConnectionPool> m_pool;  // shared with I/O in flight
    Osp::Base::String m_hostAddress;
    bool m_constructed = false;
};

}}}  // namespace Osp::Net::Http
