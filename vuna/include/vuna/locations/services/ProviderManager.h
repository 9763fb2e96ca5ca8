#pragma once
// Finds location service providers. The platform has one, "Sylmorn", which
// offers maps and routes from a host named in the extra information:
//
//   ClientName=NAME;ClientPassword=PASSWORD;HostUrl=http://HOST:PORT/openls
//
// The three fields may come in any order; a value may hold ';' or '=' (a
// field ends only where ";ClientName=", ";ClientPassword=" or ";HostUrl="
// begins). The password is never written to the log.

#include "vuna/base/String.h"
#include "vuna/locations/services/ILocationServiceProvider.h"
#include "vuna/locations/services/LocationServiceTypes.h"

namespace Osp { namespace Locations { namespace Services {

class ProviderManager {
public:
    // A new connection the caller deletes: an IMapServiceProvider for
    // LOC_SVC_PROVIDER_TYPE_MAP, an IRouteServiceProvider for
    // LOC_SVC_PROVIDER_TYPE_ROUTE. Null, with the last result set, when no
    // provider of that id offers the type (E_OBJ_NOT_FOUND) or the extra
    // information lacks a client name or an http(s) host address
    // (E_INVALID_ARG). Nothing goes over the network here.
    static ILocationServiceProvider* ConnectToServiceProviderN(const Osp::Base::String& providerId,
                                                               LocationServiceProviderType type,
                                                               const Osp::Base::String& extraInfo);

    ProviderManager() = delete;
};

}}}  // namespace Osp::Locations::Services
