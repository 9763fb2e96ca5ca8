#pragma once
// The device's other applications, seen from outside the app: which of them
// are installed (the browser, the phone), and an observer that sees every
// hand-off the app makes to one (AppControl::Start); see
// vuna/hooks/AppControlHooks.h. The simulated device starts no application;
// a driver shows a screen of its own for it.

#include "vuna/hooks/AppControlHooks.h"

namespace VunaDevice {

using IAppControlObserver = Osp::Hooks::IAppControlObserver;
using AppControls = Osp::Hooks::AppControlHooks;

}  // namespace VunaDevice
