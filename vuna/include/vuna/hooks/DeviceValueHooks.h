#pragma once
// The values the device reports to apps through SystemInfo ("IMEI",
// "ScreenWidth", "ScreenHeight" ...), filled before the app runs. Part of
// the device's side of the platform: drivers and tests use it, an app never
// does.

#include "vuna/base/String.h"

namespace Osp { namespace Hooks {

class DeviceValueHooks {
public:
    static void SetValue(const Osp::Base::String& key, const Osp::Base::String& value);
    static void RemoveValue(const Osp::Base::String& key);
    static void Reset();  // the device has no values

    DeviceValueHooks() = delete;
};

}}  // namespace Osp::Hooks
