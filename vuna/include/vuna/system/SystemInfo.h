#pragma once
// Values of the simulated device ("IMEI", "ScreenHeight" ...). A host test or
// the device simulator fills them through DeviceSettings before the app runs.

#include "vuna/base/String.h"

namespace Osp { namespace System {

class SystemInfo {
public:
    // E_OBJ_NOT_FOUND when the device has no such value; value unchanged.
    static result GetValue(const Osp::Base::String& key, Osp::Base::String& value);

    SystemInfo() = delete;
};

class DeviceSettings {
public:
    static void SetValue(const Osp::Base::String& key, const Osp::Base::String& value);
    static void RemoveValue(const Osp::Base::String& key);
    static void Reset();  // the device has no values

    DeviceSettings() = delete;
};

}}  // namespace Osp::System
