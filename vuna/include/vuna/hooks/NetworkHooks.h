#pragma once
// The HTTP client's hooks for the device's network: its settings (time
// limits, body caps, trusted certificates, the device's own name routes),
// faults that make the client's operations fail, and the traffic as a
// whole: the exchanges in flight and an observer that sees every request,
// answer and failure. Part of the device's side of the platform: drivers
// and tests use it, an app never does.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "vuna/base/Result.h"

namespace Osp { namespace Hooks {

// Where the device's own name server sends a host name: another host (an
// IP address or a name resolved as usual) and port.
struct HostRoute {
    std::string host;
    unsigned short port = 0;
};

struct HttpSettings {
    int connectTimeoutMs = 15000;                // name resolution and TCP/TLS connect
    int sendTimeoutMs = 15000;                   // writing the request
    int responseTimeoutMs = 30000;               // from the request sent to the response head, and between body reads
    std::size_t maxBodyBytes = 4 * 1024 * 1024;  // a larger response body aborts the transaction
    std::size_t maxRequestBodyBytes = 4 * 1024 * 1024;  // a larger request body is refused by WriteBody
    std::string extraTrustedCertPem;                    // added to the system's trusted certificates
    bool verifyPeer = true;                             // certificate and host-name verification for https
    // Names the device resolves itself, as a test network's name server
    // would: a connection to a host of this name (lower case), at whatever
    // port, goes to the route's host and port instead. The request is the
    // app's as it wrote it, its Host field and certificate checks included.
    std::map<std::string, HostRoute> hostRoutes;
};

// A non-success result here makes the matching request operation fail with
// it; every field is E_SUCCESS by default.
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
};

// One exchange as the observer sees it; id numbers the exchanges of the
// process from 1, so an answer or a failure can be matched to its request.
struct TrafficRequest {
    std::uint64_t id = 0;
    std::string method;  // "GET", "POST" ...
    std::string uri;     // as the app set it; secrets are the observer's to hide
};

struct TrafficAnswer {
    std::uint64_t id = 0;
    std::string uri;
    int status = 0;
    std::string contentType;  // "" when the answer named none
    std::size_t bodyBytes = 0;
    std::string body;  // the first MAX_OBSERVED_BODY_BYTES of the body
    static const std::size_t MAX_OBSERVED_BODY_BYTES = 64 * 1024;
};

struct TrafficFailure {
    std::uint64_t id = 0;
    std::string uri;
    result reason = E_SUCCESS;  // E_TIMEOUT, E_CONNECTION_RESET ...; E_SUCCESS when cancelled
    bool cancelled = false;     // the app cancelled it (or let its session go)
    // What the platform knows beyond the result, in words, with the address
    // it tried: "the server at 127.0.0.1:9 refused the connection" (the
    // result, E_HOST_UNREACHABLE, is the same for an unreachable host); ""
    // when the result says it all.
    std::string detail;
};

// Called on the event thread: OnRequestSent from inside the app's Submit,
// once the exchange has started; then exactly one of OnAnswerReceived (the
// whole answer is in, before the app hears that the transaction completed)
// or OnExchangeFailed (before the app hears of the failure; at once when the
// app cancels). The observer must not touch the app's transactions or
// sessions during a call. Nothing arrives after SetTrafficObserver has
// replaced it.
class ITrafficObserver {
public:
    virtual ~ITrafficObserver() = default;
    virtual void OnRequestSent(const TrafficRequest& request) = 0;
    virtual void OnAnswerReceived(const TrafficAnswer& answer) = 0;
    virtual void OnExchangeFailed(const TrafficFailure& failure) = 0;
};

class NetworkHooks {
public:
    // Read by the client at each step, so a change applies to what comes next.
    static HttpSettings& Settings();
    static void ResetSettings();  // back to the defaults above
    static HttpFaults& Faults();
    static void ResetFaults();
    // At most one observer, not owned; null removes it.
    static void SetTrafficObserver(ITrafficObserver* pObserver);
    // Exchanges submitted and not yet completed, failed or cancelled.
    static std::size_t GetExchangesInFlight();

    NetworkHooks() = delete;
};

}}  // namespace Osp::Hooks
