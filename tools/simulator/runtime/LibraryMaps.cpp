/*
 * Describes the map on the library's current screen as "zoom Z centre LAT,LON", for the view
 * events. Only the store map form and the route map form qualify. Any other form, a missing frame
 * or current form, or a missing service or map gives "".
 */
#include "LibraryMaps.h"

#include <cstdio>

#include "DeviceObserver.h"
#include "QEXService.h"
#include "vuna/locations/services/IMaps.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace VunaSim {

std::string LibraryMaps::Describe(const Osp::Ui::Controls::Frame* pFrame)
{
    const Osp::Ui::Controls::Form* pForm = pFrame != nullptr ? pFrame->GetCurrentForm() : nullptr;
    if (pForm == nullptr) {
        return std::string();
    }
    const std::string name = DeviceObserver::FormName(*pForm);
    const bool storeMap = name == "IDF_STORE_MAP_FORM";
    if (!storeMap && name != "IDF_ROUTE_MAP_FORM") {
        return std::string();
    }
    // The library's screens are on the frame only while its service exists,
    // so asking for the service here makes none.
    const Tavro::QEXService* pService = Tavro::QEXService::getInstance();
    // The store map form reads the locate map; the route map form reads the route map.
    const Osp::Locations::Services::IMaps* pMap = pService == nullptr ? nullptr
                                                  : storeMap          ? pService->GetIMapsLocate()
                                                                      : pService->GetIMapsRoute();
    if (pMap == nullptr) {
        return std::string();
    }
    const Osp::Locations::Coordinates centre = pMap->GetCenter();
    char text[96];
    // For example, "zoom 12.00 centre 51.500000,-0.120000". snprintf cuts anything longer than the
    // buffer rather than overrunning it.
    std::snprintf(text, sizeof(text), "zoom %.2f centre %.6f,%.6f", pMap->GetZoomLevel(), centre.GetLatitude(),
                  centre.GetLongitude());
    return text;
}

}  // namespace VunaSim
