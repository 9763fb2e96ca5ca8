#pragma once
// "Sylmorn" routes: each request is one OpenLS DetermineRouteRequest posted
// to the account's host, answered later through the listener.

#include <map>
#include <memory>

#include "locations/SylmornAccount.h"
#include "vuna/locations/services/IRouteServiceProvider.h"

namespace Osp { namespace Net { namespace Http {
struct HttpFetchAnswer;
}}}  // namespace Osp::Net::Http

namespace Osp { namespace Locations { namespace Services {

struct RouteLimits {
    long timeoutMs = 20000;
    std::size_t maxAnswerBytes = 1024 * 1024;
};

class SylmornRouteServiceProvider : public IRouteServiceProvider {
public:
    explicit SylmornRouteServiceProvider(const SylmornAccount& account, const RouteLimits& limits = RouteLimits());
    // Cancels every outstanding request.
    ~SylmornRouteServiceProvider() override;
    SylmornRouteServiceProvider(const SylmornRouteServiceProvider&) = delete;
    SylmornRouteServiceProvider& operator=(const SylmornRouteServiceProvider&) = delete;

    Osp::Base::String GetProviderId() const override;
    LocationServiceProviderType GetType() const override { return LOC_SVC_PROVIDER_TYPE_ROUTE; }
    RouteServicePreferences* GetServicePreferencesN(bool useDefault) const override;
    result GetRoute(const Osp::Base::Collection::IList& waypoints, const RouteServicePreferences* pPreferences,
                    IRouteServiceListener& listener, RequestId& reqId) override;
    result CancelRequest(RequestId reqId) override;

    struct Request;  // one request on its way and who hears its answer

private:
    void OnAnswer(RequestId id, Osp::Net::Http::HttpFetchAnswer& answer);

    SylmornAccount m_account;
    RouteLimits m_limits;
    RouteServicePreferences m_lastPreferences;
    std::map<RequestId, std::unique_ptr<Request>> m_requests;
};

}}}  // namespace Osp::Locations::Services
