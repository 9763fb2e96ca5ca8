/*
 * Forwards device-side application-control settings to Osp::App::AppControlDevice: the observer of
 * hand-offs and whether each control id is installed.
 */
#include "vuna/device/AppControls.h"

#include "app/AppControlDevice.h"

namespace VunaDevice {

void AppControls::SetObserver(IAppControlObserver* pObserver)
{
    Osp::App::AppControlDevice::SetObserver(pObserver);
}

void AppControls::SetAvailable(const Osp::Base::String& appControlId, bool available)
{
    Osp::App::AppControlDevice::SetAvailable(appControlId, available);
}

}  // namespace VunaDevice
