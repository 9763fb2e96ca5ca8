#pragma once
// A provider of map views (LOC_SVC_PROVIDER_TYPE_MAP).

#include "vuna/graphics/Geometry.h"
#include "vuna/locations/services/ILocationServiceProvider.h"
#include "vuna/locations/services/IMapServiceListener.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/locations/services/MapServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

class IMapServiceProvider : public ILocationServiceProvider {
public:
    ~IMapServiceProvider() override = default;

    // A new view of viewSize pixels the caller deletes, centred on 0, 0 at
    // zoom level 1; the listener (not owned) must outlive it. Null with
    // E_INVALID_ARG for a side below 1 or above Bitmap::MAX_SIDE.
    virtual IMaps* CreateMapN(const Osp::Graphics::Dimension& viewSize, IMapServiceListener& listener) = 0;

    MapServicePreferences* GetServicePreferencesN(bool useDefault = false) const override = 0;
};

}}}  // namespace Osp::Locations::Services
