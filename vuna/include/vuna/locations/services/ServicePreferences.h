#pragma once
// Options a provider takes with a request, as named properties. Keys the
// provider does not know travel to its host unchanged.

#include <map>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"
#include "vuna/base/String.h"

namespace Osp { namespace Locations { namespace Services {

class ServicePreferences : public Osp::Base::Object {
public:
    ServicePreferences() = default;
    ~ServicePreferences() override = default;
    ServicePreferences(const ServicePreferences&) = default;
    ServicePreferences& operator=(const ServicePreferences&) = default;

    // Sets or replaces a property. E_INVALID_ARG for an empty key or value,
    // or for a "configuration" the provider does not have ("global-mobile"
    // and "global" are known).
    result SetPropertyValue(const Osp::Base::String& key, const Osp::Base::String& value);
    // E_OBJ_NOT_FOUND when the property was never set.
    result GetPropertyValue(const Osp::Base::String& key, Osp::Base::String& value) const;
    const std::map<Osp::Base::String, Osp::Base::String>& GetProperties() const { return m_properties; }

private:
    std::map<Osp::Base::String, Osp::Base::String> m_properties;
};

}}}  // namespace Osp::Locations::Services
