#pragma once
// Where the device keeps the values SystemInfo reports (filled through
// vuna/hooks/DeviceValueHooks.h).

#include <map>

#include "vuna/base/String.h"

namespace Osp { namespace System {

// The event thread is the only one that touches them.
std::map<Osp::Base::String, Osp::Base::String>& DeviceValues();

}}  // namespace Osp::System
