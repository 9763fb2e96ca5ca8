#pragma once
// The values the device reports to apps through SystemInfo ("IMEI",
// "ScreenWidth", "ScreenHeight" ...). A driver or a test fills them before
// the app runs; see vuna/hooks/DeviceValueHooks.h.

#include "vuna/hooks/DeviceValueHooks.h"

namespace VunaDevice {

using DeviceSettings = Osp::Hooks::DeviceValueHooks;

}  // namespace VunaDevice
