#pragma once
// The device's clock, seen from outside the app: real or virtual time, the
// wall clock, and moving virtual time on; see vuna/hooks/ClockHooks.h.
// Everything here runs on the event thread.

#include "vuna/hooks/ClockHooks.h"

namespace VunaDevice {

using ClockMode = Osp::Hooks::ClockMode;
using DeviceClock = Osp::Hooks::ClockHooks;

}  // namespace VunaDevice
