#pragma once
// A provider of routes (LOC_SVC_PROVIDER_TYPE_ROUTE).

#include "vuna/base/ArrayList.h"
#include "vuna/locations/services/ILocationServiceProvider.h"
#include "vuna/locations/services/IRouteServiceListener.h"
#include "vuna/locations/services/RouteServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

class IRouteServiceProvider : public ILocationServiceProvider {
public:
    // Waypoints a request may have.
    static const int MAX_WAYPOINTS = 16;

    ~IRouteServiceProvider() override = default;

    RouteServicePreferences* GetServicePreferencesN(bool useDefault = false) const override = 0;

    // Asks the host for a route through the waypoints (Coordinates, start
    // first, destination last) and returns at once; reqId receives the
    // request's id and the listener (not owned) hears the answer later.
    // Null preferences: the defaults. The list stays the caller's.
    // E_INVALID_ARG for fewer than two or more than MAX_WAYPOINTS waypoints,
    // or an element that is not a Coordinates; E_OUT_OF_MEMORY, or the
    // HTTP client's refusal to start.
    virtual result GetRoute(const Osp::Base::Collection::IList& waypoints, const RouteServicePreferences* pPreferences,
                            IRouteServiceListener& listener, RequestId& reqId) = 0;
    // Nothing arrives for the request afterwards. E_OBJ_NOT_FOUND when it is
    // not outstanding.
    virtual result CancelRequest(RequestId reqId) = 0;
};

}}}  // namespace Osp::Locations::Services
