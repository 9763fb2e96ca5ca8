#pragma once
// One HTTP request carried out on a connection's session: the request goes
// out as given, the response body is gathered, the fetch is timed, and the
// outcome is reported to a Delegate or to callbacks.
//
// Transactions live in RefPtr (Connection::Open hands them out so). A
// receiver may drop its last reference inside any notification: the
// transaction keeps itself alive until it has finished handling the event.

#include <string>

#include <boost/function.hpp>
#include <boost/scoped_ptr.hpp>

#include "Connection.h"
#include "RefCounted.h"
#include "RefPtr.h"
#include "Request.h"

namespace Tavro { namespace http {

class Transaction : public util::RefCounted {
public:
    class Impl;
    class Delegate;

    typedef boost::function<void(Transaction*)> CompletionCallback;
    typedef boost::function<void(Transaction*, const std::string&)> FailureCallback;
    typedef boost::function<void(Transaction*, const std::string&)> DataCallback;

    // Bound to the connection's session of the moment; without one (before
    // Init, after Reset) Start fails with "Transaction creation error".
    explicit Transaction(Connection* connection);
    ~Transaction() override;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Shares the request and forgets any earlier response and timing.
    void Init(const util::RefPtr<Request>& request);
    // Not owned; null stops notifications that have no callback.
    void SetDelegate(Delegate* delegate);
    // Sends the request. Failures found before submission are reported
    // before Start returns; they may be several (one per rejected header
    // field and one for the body) and the request still goes out after them.
    // Incremental: one data notification per received chunk; otherwise one
    // with the whole body just before completion.
    void Start(bool incremental);
    // Stops the exchange; nothing more is reported.
    void Cancel();

    // A set callback replaces the delegate for its kind of notification.
    void SetCompletionCB(const CompletionCallback& callback);
    void SetFailureCB(const FailureCallback& callback);
    void SetDataCB(const DataCallback& callback);

    std::string& GetResponseBody();
    const std::string& GetResponseBody() const;
    // Seconds from submission to completion or abort.
    float GetFetchTime() const;
    const util::RefPtr<Request>& GetRequest() const;

private:
    // The session closes under the transaction: it drops its platform
    // transaction and will not start again.
    friend class Connection::Impl;
    void DetachSession();

    boost::scoped_ptr<Impl> m_pImpl;
};

// Receiver of a transaction's notifications, all on the event thread. A
// request that runs its course gives its data notification(s), then
// TransactionCompleted. One that cannot be sent, is refused at submission or
// is aborted gives TransactionFailed, and nothing after it. But a header
// field or body that the platform rejects is reported with TransactionFailed
// from inside Start (one per rejected part) while the request still goes
// out, so the data and TransactionCompleted, or another TransactionFailed,
// may follow such a failure; a receiver that takes it as the end drops its
// last reference, and the transaction is cancelled once Start has returned.
// The receiver may drop its last reference to the transaction inside any
// notification. Nothing arrives after SetDelegate(nullptr), after Cancel,
// after the transaction is destroyed, or after its connection was reset or
// destroyed.
class Transaction::Delegate {
public:
    virtual void TransactionCompleted(Transaction* /*transaction*/) {}
    virtual void TransactionFailed(Transaction* /*transaction*/, const std::string& /*reason*/) {}
    virtual void TransactionDataReceived(Transaction* /*transaction*/, const std::string& /*data*/) {}

protected:
    // Not deleted through this interface.
    ~Delegate() = default;
};

}}  // namespace Tavro::http
