#pragma once
// The log's side facing the device (vuna/device/DeviceLog.h): who else sees
// each entry, the threshold, and forgetting the secrets.

#include "vuna/base/Log.h"
#include "vuna/device/DeviceLog.h"

namespace Osp { namespace Base {

struct LogTaps {
    static void Add(VunaDevice::ILogObserver& observer);
    static void Remove(VunaDevice::ILogObserver& observer);
    static void SetThreshold(LogLevel level);
    static void ClearSecrets();

    LogTaps() = delete;
};

}}  // namespace Osp::Base
