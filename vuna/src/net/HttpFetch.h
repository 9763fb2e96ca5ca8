#pragma once
// One request and its whole answer: the one-shot exchange behind picture
// downloads, map imagery and route requests. Each fetch carries its own cap
// on the answer's size and its own time-out on the platform clock, so one
// kind of download can take large answers without raising the cap of every
// other transaction.
//
// The completion runs once, on the event thread, outside any HTTP callback
// and never inside Start. Deleting the fetch (also from inside its
// completion) cancels whatever is under way: nothing is delivered afterwards.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "vuna/base/Result.h"
#include "vuna/net/HttpTypes.h"

namespace Osp { namespace Net { namespace Http {

struct HttpFetchRequest {
    std::string url;  // absolute http or https address
    NetHttpMethod method = NET_HTTP_METHOD_GET;
    std::string body;
    std::string contentType;  // of the body; no field when empty
    std::size_t maxAnswerBytes = 1024 * 1024;
    long timeoutMs = 30000;  // the whole exchange, connect to last byte
};

struct HttpFetchAnswer {
    // E_SUCCESS whenever an answer arrived, whatever its status; E_TIMEOUT,
    // E_MAX_EXCEEDED (the body is larger than the cap) or the transport's
    // failure otherwise, with status 0 and no body.
    result r = E_SUCCESS;
    int status = 0;
    std::string statusText;
    std::string body;

    bool IsOk() const { return r == E_SUCCESS && status >= 200 && status <= 299; }
};

class HttpFetch {
public:
    typedef std::function<void(HttpFetchAnswer& answer)> Completion;

    HttpFetch();
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // Starts the exchange; done hears later. E_INVALID_ARG for an address the
    // client does not take, a cap of 0 or a time-out below 1 ms;
    // E_INVALID_STATE when this fetch was started before; otherwise the HTTP
    // client's refusal to start.
    result Start(const HttpFetchRequest& request, Completion done);

    class Exchange;  // the transaction and what it gathered

private:
    std::shared_ptr<Exchange> m_exchange;  // the only owning reference; work in flight holds weak ones
};

}}}  // namespace Osp::Net::Http
