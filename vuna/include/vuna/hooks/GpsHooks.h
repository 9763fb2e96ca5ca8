#pragma once
// The device's GPS receiver, moved from outside the app; SensorManager
// listeners read the new position at their next interval. Until a position
// is set the receiver has no fix and reports nothing. Part of the device's
// side of the platform: drivers and tests use it, an app never does.

#include <cstdint>

#include "vuna/base/Result.h"

namespace Osp { namespace Hooks {

class GpsHooks {
public:
    // E_INVALID_ARG for a latitude outside -90..90 or a longitude outside
    // -180..180; the position stays as it was.
    static result SetPosition(double latitude, double longitude, float altitude);
    // No fix any more.
    static void ClearPosition();
    // False without a fix.
    static bool GetPosition(double& latitude, double& longitude, float& altitude);
    // Counts the positions set so far, so a reader can tell a new fix from the old.
    static std::uint64_t GetFixCount();

    GpsHooks() = delete;
};

}}  // namespace Osp::Hooks
