#pragma once
// The soak's ad server tells the driver what its answers do, on the event
// thread, as each answer goes out (a delivered answer has done its work once
// the event loop is idle). Nothing arrives once the server is gone.

#include <string>

#include "AdLook.h"

namespace TavroSoak {

class IServerOutcomes {
public:
    virtual ~IServerOutcomes() = default;
    // A configuration answer with this rotation interval went out in full.
    virtual void OnConfigurationDelivered(int intervalSeconds) = 0;
    virtual void OnCheckinReceived() = 0;
    // The library takes this ad as its current one. A text or rich ad shows
    // at once; an image ad shows once its picture has come (OnPictureDelivered).
    virtual void OnAdTaken(const AdLook& look, bool showsAtOnce) = 0;
    // The library takes an ad it cannot show (no banner picture, a picture
    // that cannot be had): the banner keeps what it shows.
    virtual void OnUnshowableAdTaken() = 0;
    virtual void OnPictureDelivered(const AdLook& look) = 0;
    // A request that breaks the protocol (no password, an unknown kind).
    virtual void OnProtocolProblem(const std::string& description) = 0;
};

}  // namespace TavroSoak
