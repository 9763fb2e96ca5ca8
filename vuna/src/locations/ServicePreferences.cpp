/*
 * Stores the provider properties and the route preferences. Every setter and getter returns its
 * result and also records it through SetLastResult by way of Record. Rejected input leaves the
 * stored value as it was.
 */
#include "vuna/locations/services/ServicePreferences.h"

#include <new>

#include "vuna/locations/services/RouteServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

namespace {

result Record(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

result ServicePreferences::SetPropertyValue(const Osp::Base::String& key, const Osp::Base::String& value)
{
    // Empty keys and values are refused, so this method cannot clear a property.
    if (key.IsEmpty() || value.IsEmpty()) {
        return Record(E_INVALID_ARG);
    }
    // The "configuration" key accepts only "global-mobile" or "global". Any other key accepts any
    // non-empty value.
    if (key == Osp::Base::String("configuration") && value != Osp::Base::String("global-mobile") &&
        value != Osp::Base::String("global")) {
        return Record(E_INVALID_ARG);
    }
    try {
        // Setting an existing key overwrites its value.
        m_properties[key] = value;
    } catch (const std::bad_alloc&) {
        return Record(E_OUT_OF_MEMORY);
    }
    return Record(E_SUCCESS);
}

result ServicePreferences::GetPropertyValue(const Osp::Base::String& key, Osp::Base::String& value) const
{
    const auto it = m_properties.find(key);
    if (it == m_properties.end()) {
        // When the key is missing, the output argument is left untouched.
        return Record(E_OBJ_NOT_FOUND);
    }
    value = it->second;
    return Record(E_SUCCESS);
}

result RouteServicePreferences::SetRouteType(RouteType routeType)
{
    // The check depends on enumerator order: ROUTE_TYPE_NONE through ROUTE_TYPE_SHORTEST is the
    // accepted range, so out-of-range casts are rejected. The other two setters check the same
    // way.
    if (routeType < ROUTE_TYPE_NONE || routeType > ROUTE_TYPE_SHORTEST) {
        return Record(E_INVALID_ARG);
    }
    m_routeType = routeType;
    return Record(E_SUCCESS);
}

result RouteServicePreferences::SetTransportMode(TransportMode transportMode)
{
    if (transportMode < TRANSPORT_MODE_NONE || transportMode > TRANSPORT_MODE_PEDESTRIAN) {
        return Record(E_INVALID_ARG);
    }
    m_transportMode = transportMode;
    return Record(E_SUCCESS);
}

result RouteServicePreferences::SetDistanceUnit(DistanceUnit unit)
{
    if (unit < DISTANCE_UNIT_METER || unit > DISTANCE_UNIT_FOOT) {
        return Record(E_INVALID_ARG);
    }
    m_distanceUnit = unit;
    return Record(E_SUCCESS);
}

}}}  // namespace Osp::Locations::Services
