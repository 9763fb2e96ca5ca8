#pragma once
// Receiver of one transaction's events.
//
// Thread and order: every event arrives on the event thread, after Submit has returned, in this
// order: OnTransactionHeaderCompleted once the response head is in, then one
// OnTransactionReadyToRead per received body chunk (the chunk is readable with
// HttpResponse::ReadBodyN during the call), then exactly one of
// OnTransactionCompleted or OnTransactionAborted. A non-2xx status is not an
// abort: its body is delivered as any other.
//
// availableBodyLen is the number of body bytes ReadBodyN hands over now
// (bytes the receiver left unread stay pending and count again).
//
// During OnTransactionCompleted and OnTransactionAborted the receiver may
// delete the transaction (directly or with HttpSession::CloseTransaction);
// deleting it inside the other events is safe too and ends the exchange.
// After CancelTransaction, CloseTransaction or deletion of the transaction,
// nothing more is delivered.

#include "vuna/base/Result.h"
#include "vuna/base/String.h"
#include "vuna/net/HttpTypes.h"

namespace Osp { namespace Net { namespace Http {

class IHttpTransactionEventListener {
public:
    virtual ~IHttpTransactionEventListener() = default;

    virtual void OnTransactionReadyToRead(HttpSession& session, HttpTransaction& transaction, int availableBodyLen) = 0;
    virtual void OnTransactionAborted(HttpSession& session, HttpTransaction& transaction, result r) = 0;
    // Never raised by this platform (bodies are written whole before Submit);
    // kept for receivers that stream request bodies.
    virtual void OnTransactionReadyToWrite(HttpSession& session, HttpTransaction& transaction,
                                           int recommendedChunkSize) = 0;
    virtual void OnTransactionHeaderCompleted(HttpSession& session, HttpTransaction& transaction, int headerLen,
                                              bool authRequired) = 0;
    virtual void OnTransactionCompleted(HttpSession& session, HttpTransaction& transaction) = 0;
    // Raised when an https peer's certificate fails verification, just before
    // the transaction is aborted; pCert (the PEM text) belongs to the receiver.
    virtual void OnTransactionCertVerificationRequiredN(HttpSession& session, HttpTransaction& transaction,
                                                        Osp::Base::String* pCert) = 0;
};

}}}  // namespace Osp::Net::Http
