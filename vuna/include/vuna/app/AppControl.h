#pragma once
// Hand-offs to other applications of the device (the browser, the phone).
// On the simulated device they are recorded for an observer to see.

#include <string>
#include <vector>

#include "vuna/base/ArrayList.h"
#include "vuna/base/String.h"

#define APPCONTROL_BROWSER L"osp.appcontrol.BROWSER"
#define APPCONTROL_CALL L"osp.appcontrol.CALL"

namespace Osp { namespace App {

class IAppControlEventListener {
public:
    virtual ~IAppControlEventListener() = default;
    virtual void OnAppControlCompleted(const Osp::Base::String& appControlId, const Osp::Base::String& operationId,
                                       const Osp::Base::Collection::IList* pResultList) = 0;
};

// Sees every hand-off the device performs (the simulator's event log, tests).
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

    // pDataList holds Osp::Base::String objects (others are refused with
    // E_INVALID_ARG); the list stays the caller's. The listener is not used
    // by the simulated applications.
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
