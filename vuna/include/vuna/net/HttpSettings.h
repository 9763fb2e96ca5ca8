#pragma once
// Process-wide settings of the HTTP client, and fault injection for tests.

#include <cstddef>
#include <string>

#include "vuna/base/Result.h"

namespace Osp { namespace Net { namespace Http {

struct HttpSettings {
    int connectTimeoutMs = 15000;                // name resolution and TCP/TLS connect
    int sendTimeoutMs = 15000;                   // writing the request
    int responseTimeoutMs = 30000;               // from the request sent to the response head, and between body reads
    std::size_t maxBodyBytes = 4 * 1024 * 1024;  // a larger response body aborts the transaction
    std::size_t maxRequestBodyBytes = 4 * 1024 * 1024;  // a larger request body is refused by WriteBody
    std::string extraTrustedCertPem;                    // added to the system's trusted certificates (tests)
    bool verifyPeer = true;                             // certificate and host-name verification for https

    static HttpSettings& Get();
    static void Reset();  // back to the defaults above
};

// Tests set a non-success result here to make the matching request operation
// fail with it; every field is E_SUCCESS by default.
struct HttpFaults {
    result setUri = E_SUCCESS;
    result setMethod = E_SUCCESS;
    result addField = E_SUCCESS;  // applies to the field named below, or to all when empty
    std::string addFieldName;
    result writeBody = E_SUCCESS;
    result submit = E_SUCCESS;
    result addListener = E_SUCCESS;
    bool openTransactionFails = false;
    bool getRequestFails = false;  // GetRequest returns null

    static HttpFaults& Get();
    static void Reset();
};

// Sees every request the client sends (the device simulator's event log).
// Called on the event thread from inside Submit, once the exchange has
// started, one call per request in the order they are submitted; the
// observer must not touch the transaction or the session during the call.
// Nothing arrives after SetObserver has replaced it.
class IHttpRequestObserver {
public:
    virtual ~IHttpRequestObserver() = default;
    virtual void OnHttpRequestSubmitted(const std::string& uri) = 0;
};

// The client's traffic as a whole. The simulator's virtual clock must stand
// still while an exchange is on the wire, or time-outs would fire early.
struct HttpTraffic {
    // At most one observer, not owned; null removes it.
    static void SetObserver(IHttpRequestObserver* pObserver);
    static IHttpRequestObserver* GetObserver();
    // Exchanges submitted and not yet completed, failed or cancelled.
    static std::size_t GetExchangesInFlight();

    // Platform-internal: kept by the exchanges themselves.
    static void OnExchangeStarted();
    static void OnExchangeEnded();
};

}}}  // namespace Osp::Net::Http
