#pragma once
// Hand-offs to other applications of the device: the browser
// ("osp.appcontrol.BROWSER", given "url:" and an address) and the phone
// ("osp.appcontrol.CALL", given "tel:" and digits, and "type:voice"). The
// simulated device starts no application: it records every hand-off with its
// argument texts in the log and tells its observer (the device simulator
// then shows a screen of that application).

#include <string>
#include <vector>

#include "vuna/base/ArrayList.h"
#include "vuna/base/String.h"

#define APPCONTROL_BROWSER L"osp.appcontrol.BROWSER"
#define APPCONTROL_CALL L"osp.appcontrol.CALL"

namespace Osp { namespace App {

// The end of a started application's work, with its results. The simulated
// applications report no results, so nothing calls this on this device; it
// is here for hosts that pass one to Start.
class IAppControlEventListener {
public:
    virtual ~IAppControlEventListener() = default;
    virtual void OnAppControlCompleted(const Osp::Base::String& appControlId, const Osp::Base::String& operationId,
                                       const Osp::Base::Collection::IList* pResultList) = 0;
};

// Sees every hand-off the device performs (the simulator's event log, tests).
// Called on the event thread from inside Start, once per successful start, in
// the order of the starts, after the hand-off was logged. The observer may
// change the observer (SetObserver) during the call; nothing arrives after
// SetObserver has replaced it.
class IAppControlObserver {
public:
    virtual ~IAppControlObserver() = default;
    virtual void OnAppControlStarted(const Osp::Base::String& appControlId,
                                     const std::vector<Osp::Base::String>& arguments) = 0;
};

class AppControl {
public:
    ~AppControl() = default;
    AppControl(const AppControl&) = delete;
    AppControl& operator=(const AppControl&) = delete;

    // Hands the argument texts to the application. pDataList (null for no
    // arguments) holds Osp::Base::String objects (others are refused with
    // E_INVALID_ARG, and nothing starts); the list stays the caller's, who may
    // empty and delete it at once. pListener may be null; the simulated
    // applications never call it.
    result Start(const Osp::Base::Collection::IList* pDataList, IAppControlEventListener* pListener);
    Osp::Base::String GetAppControlId() const { return m_id; }

    // At most one observer; null removes it.
    static void SetObserver(IAppControlObserver* pObserver);

private:
    friend class AppManager;
    explicit AppControl(const Osp::Base::String& id) : m_id(id) {}
    Osp::Base::String m_id;
};

class AppManager {
public:
    // The application control of that id (APPCONTROL_BROWSER, APPCONTROL_CALL)
    // in a new object the caller deletes; null with E_OBJ_NOT_FOUND for any
    // other id or when the device has it disabled.
    static AppControl* FindAppControlN(const Osp::Base::String& appControlId, const Osp::Base::String& operationId);
    // Simulated device setting: whether an application control is installed.
    static void SetAvailable(const Osp::Base::String& appControlId, bool available);

    AppManager() = delete;
};

}}  // namespace Osp::App
