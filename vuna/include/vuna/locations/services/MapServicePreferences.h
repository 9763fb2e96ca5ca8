#pragma once
// Options of a map view; its properties go with every imagery request.

#include "vuna/locations/services/ServicePreferences.h"

namespace Osp { namespace Locations { namespace Services {

class MapServicePreferences : public ServicePreferences {
public:
    MapServicePreferences() = default;
    ~MapServicePreferences() override = default;
    MapServicePreferences(const MapServicePreferences&) = default;
    MapServicePreferences& operator=(const MapServicePreferences&) = default;
};

}}}  // namespace Osp::Locations::Services
