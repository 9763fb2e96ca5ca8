#pragma once
// The answer to a route request. Called once per request that was accepted,
// on the event thread and never inside the request call. The listener may
// delete the provider inside the call; nothing arrives for a request after
// the provider is deleted or the request cancelled.

#include "vuna/base/ArrayList.h"
#include "vuna/base/Result.h"
#include "vuna/base/String.h"
#include "vuna/locations/services/LocationServiceTypes.h"

namespace Osp { namespace Locations { namespace Services {

class IRouteServiceProvider;

class IRouteServiceListener {
public:
    virtual ~IRouteServiceListener() = default;
    // On success pRoutes holds the routes found (Route objects, the best
    // first); on failure it is null and r, errorCode and errorMsg say what
    // went wrong: E_TIMEOUT (no answer in time), E_MAX_EXCEEDED (an answer
    // too large), E_INVALID_DATA (an answer that is not a route answer), the
    // transport's result, or E_FAILURE (the host refused or found no route;
    // its own code and message come along). The list and its routes belong
    // to the listener.
    virtual void OnRouteReceivedN(RequestId requestId, const IRouteServiceProvider& provider,
                                  Osp::Base::Collection::IList* pRoutes, result r, const Osp::Base::String& errorCode,
                                  const Osp::Base::String& errorMsg) = 0;
};

}}}  // namespace Osp::Locations::Services
