#pragma once
// Values of the simulated device ("IMEI", "ScreenHeight" ...). Whoever runs
// the device fills them before the app runs.

#include "vuna/base/String.h"

namespace Osp { namespace System {

class SystemInfo {
public:
    // E_OBJ_NOT_FOUND when the device has no such value; value unchanged.
    static result GetValue(const Osp::Base::String& key, Osp::Base::String& value);

    SystemInfo() = delete;
};

}}  // namespace Osp::System
