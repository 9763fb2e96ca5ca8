#pragma once
// Installing and running an app on the device, for drivers that run the
// event loop themselves (a real app is run by Application::Execute); see
// vuna/hooks/AppHooks.h.

#include "vuna/app/Application.h"
#include "vuna/hooks/AppHooks.h"

namespace VunaDevice {

using Apps = Osp::Hooks::AppHooks;

}  // namespace VunaDevice
