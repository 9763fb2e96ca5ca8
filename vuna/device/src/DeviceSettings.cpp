/*
 * Edits the platform's shared device-value table in place: set or replace a value, remove one key,
 * or empty the whole table with Reset.
 */
#include "vuna/device/DeviceSettings.h"

#include "system/DeviceValues.h"

namespace VunaDevice {

void DeviceSettings::SetValue(const Osp::Base::String& key, const Osp::Base::String& value)
{
    Osp::System::DeviceValues()[key] = value;
}

void DeviceSettings::RemoveValue(const Osp::Base::String& key)
{
    Osp::System::DeviceValues().erase(key);
}

void DeviceSettings::Reset()
{
    Osp::System::DeviceValues().clear();
}

}  // namespace VunaDevice
