#pragma once
// Implemented by the host app. The library calls it on the event thread each
// time its rotation timer fires while the host's banner form is on screen.

#include "vuna/base/String.h"

namespace Tavro {

class IAdLocationListener {
public:
    // latitude and longitude arrive as 0 and keyword empty; the host writes the
    // position and keyword for the next ad. Leaving both coordinates at 0 makes
    // the library reuse its last check-in position and keyword.
    virtual void OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword) = 0;

    virtual ~IAdLocationListener() = default;
};

}  // namespace Tavro
