/*
 * Edits the map returned by DeviceValues(): SetValue adds a key or overwrites its earlier value,
 * RemoveValue erases one key, and Reset empties the whole map.
 */
#include "vuna/hooks/DeviceValueHooks.h"

#include "system/DeviceValues.h"

namespace Osp { namespace Hooks {

void DeviceValueHooks::SetValue(const Osp::Base::String& key, const Osp::Base::String& value)
{
    Osp::System::DeviceValues()[key] = value;
}

void DeviceValueHooks::RemoveValue(const Osp::Base::String& key)
{
    Osp::System::DeviceValues().erase(key);
}

void DeviceValueHooks::Reset()
{
    Osp::System::DeviceValues().clear();
}

}}  // namespace Osp::Hooks
