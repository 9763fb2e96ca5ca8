#pragma once
// Reads the OpenLS 1.1 answers of a "Sylmorn" host. Every answer passes the
// nesting-depth guard before the parser sees it; anything that is not the
// expected answer is unreadable (E_INVALID_DATA), and an error list in the
// answer's header is the host's refusal (E_FAILURE with its code and
// message).

#include <memory>
#include <string>

#include "vuna/base/Result.h"
#include "vuna/locations/services/Route.h"

namespace Osp { namespace Locations { namespace Services {

struct OpenLsFailure {
    result r = E_SUCCESS;
    std::string code;
    std::string message;
};

class OpenLsReader {
public:
    // The route of a DetermineRouteResponse.
    static std::unique_ptr<Route> ReadRoute(const std::string& answer, OpenLsFailure& failure);
    // The PNG bytes of a PortrayMapResponse whose picture came inline.
    static bool ReadPortrayal(const std::string& answer, std::string& png, OpenLsFailure& failure);

    OpenLsReader() = delete;
};

}}}  // namespace Osp::Locations::Services
