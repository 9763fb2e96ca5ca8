#pragma once
// The application controls' hooks for the device: an observer that sees
// every hand-off the app makes to another application (AppControl::Start),
// and which of those applications are installed. Part of the device's side
// of the platform: drivers and tests use it, an app never does.

#include <vector>

#include "vuna/base/String.h"

namespace Osp { namespace Hooks {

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

class AppControlHooks {
public:
    // At most one observer, not owned; null removes it.
    static void SetObserver(IAppControlObserver* pObserver);
    // Whether an application control (APPCONTROL_BROWSER, APPCONTROL_CALL)
    // is installed; both are, until told otherwise.
    static void SetAvailable(const Osp::Base::String& appControlId, bool available);

    AppControlHooks() = delete;
};

}}  // namespace Osp::Hooks
