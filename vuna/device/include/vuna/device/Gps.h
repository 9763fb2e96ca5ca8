#pragma once
// The device's GPS receiver, moved from outside the app; see
// vuna/hooks/GpsHooks.h.

#include "vuna/hooks/GpsHooks.h"

namespace VunaDevice {

using Gps = Osp::Hooks::GpsHooks;

}  // namespace VunaDevice
