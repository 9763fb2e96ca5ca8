#pragma once
// The device's other applications, seen from outside the app: which of them
// are installed (the browser, the phone), and an observer that sees every
// hand-off the app makes to one (AppControl::Start). The simulated device
// starts no application; a driver shows a screen of its own for it.

#include <vector>

#include "vuna/base/String.h"

namespace VunaDevice {

// Called on the event thread from inside Start, once per successful start,
// in the order of the starts, after the hand-off was logged. The observer
// may change the observer during the call; nothing arrives after
// SetObserver has replaced it.
class IAppControlObserver {
public:
    virtual ~IAppControlObserver() = default;
    virtual void OnAppControlStarted(const Osp::Base::String& appControlId,
                                     const std::vector<Osp::Base::String>& arguments) = 0;
};

class AppControls {
public:
    // At most one observer, not owned; null removes it.
    static void SetObserver(IAppControlObserver* pObserver);
    // Whether an application control (APPCONTROL_BROWSER, APPCONTROL_CALL)
    // is installed; both are, until a driver says otherwise.
    static void SetAvailable(const Osp::Base::String& appControlId, bool available);

    AppControls() = delete;
};

}  // namespace VunaDevice
