#pragma once
// Implemented by the host app; the library holds it without owning it.
//
// Thread and order: the library calls it on the app's event thread, once for
// each expiry of its rotation timer while the host's banner form is on screen
// and no library screen covers it, never from inside one of the host's own
// calls into the library. The check-in that the answer feeds goes out right
// after the call returns (during the wait for the server's configuration it
// is kept for the first check-in after it).
//
// Inside the call the host may use the service as it likes, including
// QEXService::releaseInstance: the library notices when the call returns
// and then does nothing more, neither the check-in nor the timer's next
// round. A check-in the host sends itself from inside the call is replaced
// by the one the call prepares. Nothing is called after the service is
// released; the listener must stay valid until then.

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
