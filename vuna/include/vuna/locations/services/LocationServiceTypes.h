#pragma once
// Names shared by the location service providers.

namespace Osp { namespace Locations { namespace Services {

// Identifies one asynchronous request of a provider (a route request);
// unique for the whole run, never 0.
typedef unsigned long RequestId;

enum LocationServiceProviderType {
    LOC_SVC_PROVIDER_TYPE_GEOCODING = 1,
    LOC_SVC_PROVIDER_TYPE_MAP = 2,
    LOC_SVC_PROVIDER_TYPE_ROUTE = 3,
    LOC_SVC_PROVIDER_TYPE_DIRECTORY = 4,
};

}}}  // namespace Osp::Locations::Services
