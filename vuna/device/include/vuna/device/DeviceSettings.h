#pragma once
// The values the device reports to apps through SystemInfo ("IMEI",
// "ScreenWidth", "ScreenHeight" ...). A driver or a test fills them before
// the app runs.

#include "vuna/base/String.h"

namespace VunaDevice {

class DeviceSettings {
public:
    static void SetValue(const Osp::Base::String& key, const Osp::Base::String& value);
    static void RemoveValue(const Osp::Base::String& key);
    static void Reset();  // the device has no values

    DeviceSettings() = delete;
};

}  // namespace VunaDevice
