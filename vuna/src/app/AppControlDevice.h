#pragma once
// The application controls' side facing the device
// (vuna/device/AppControls.h): the observer of hand-offs and the
// applications that are not installed.

#include "vuna/base/String.h"
#include "vuna/device/AppControls.h"

namespace Osp { namespace App {

struct AppControlDevice {
    static void SetObserver(VunaDevice::IAppControlObserver* pObserver);
    static void SetAvailable(const Osp::Base::String& appControlId, bool available);

    AppControlDevice() = delete;
};

}}  // namespace Osp::App
