#pragma once

#include <cstddef>
#include <memory>

#include "vuna/base/Result.h"
#include "vuna/net/HttpRequest.h"
#include "vuna/net/HttpResponse.h"
#include "vuna/net/HttpTypes.h"
#include "vuna/net/IHttpTransactionEventListener.h"

namespace Osp { namespace Net { namespace Http {

class HttpTransactionWork;  // the network work, private to the platform

// One request and its response, opened on a session with OpenTransactionN.
// Deleting it (any time, also inside its listener's completion or abort
// call) cancels whatever is still under way; nothing is delivered afterwards.
class HttpTransaction {
public:
    ~HttpTransaction();
    HttpTransaction(const HttpTransaction&) = delete;
    HttpTransaction& operator=(const HttpTransaction&) = delete;

    // One listener; not owned. E_INVALID_STATE when one is set already.
    result AddHttpTransactionListener(IHttpTransactionEventListener& listener);
    HttpRequest* GetRequest();  // null only when a test fault says so
    HttpResponse* GetResponse();
    // Starts the exchange; events follow on the event thread. E_INVALID_STATE
    // when submitted already, when no listener is set, or when the session is
    // gone; E_INVALID_ARG when the request has no URI.
    result Submit();
    // The largest response body this transaction takes (a larger one aborts
    // it with E_OUT_OF_MEMORY, as the device's maxBodyBytes setting does for every
    // other transaction). 0, the default, keeps the process-wide cap.
    // E_INVALID_STATE once submitted.
    result SetResponseBodyLimit(std::size_t maxBytes);
    // Null once the session has been deleted.
    HttpSession* GetSession() const { return m_pSession; }

private:
    friend class HttpSession;
    friend class HttpTransactionWork;
    explicit HttpTransaction(HttpSession& session);
    // Stops the work for good: a later Submit is refused.
    void Cancel();
    // The session is being deleted: stop, and forget it.
    void OnSessionGone();

    HttpSession* m_pSession;                               // not owned; null once the session is gone
    IHttpTransactionEventListener* m_pListener = nullptr;  // not owned
    HttpRequest m_request;
    HttpResponse m_response;
    std::shared_ptr<HttpTransactionWork> m_work;  // shared with pending I/O handlers
    bool m_bCancelled = false;
    std::size_t m_maxBodyBytes = 0;  // 0: the device's maxBodyBytes
};

}}}  // namespace Osp::Net::Http
