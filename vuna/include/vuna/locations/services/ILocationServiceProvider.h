#pragma once
// A connection to a location service provider, made by ProviderManager. The
// caller owns it; deleting it cancels its requests (nothing reaches a
// listener afterwards). Map views it made stay usable after it is gone.

#include "vuna/base/Object.h"
#include "vuna/base/String.h"
#include "vuna/locations/services/LocationServiceTypes.h"
#include "vuna/locations/services/ServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

class ILocationServiceProvider : public Osp::Base::Object {
public:
    ~ILocationServiceProvider() override = default;

    virtual Osp::Base::String GetProviderId() const = 0;
    virtual LocationServiceProviderType GetType() const = 0;
    // Preferences for this provider's requests; the caller deletes them.
    // useDefault: the provider's defaults; otherwise those of the provider's
    // last request (the defaults before any).
    virtual ServicePreferences* GetServicePreferencesN(bool useDefault = false) const = 0;
};

}}}  // namespace Osp::Locations::Services
