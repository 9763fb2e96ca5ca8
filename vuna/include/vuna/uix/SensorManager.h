#pragma once
// Access to the device's sensors. A listener added for a sensor receives its
// readings every interval (on the platform clock) while the sensor has one;
// the GPS has one once the device has a position (set from outside the app). With
// dataChanged, a reading is delivered only when it differs from the one
// delivered before. Deleting the manager removes its listeners.

#include <memory>
#include <vector>

#include "vuna/base/Result.h"
#include "vuna/uix/ISensorEventListener.h"
#include "vuna/uix/SensorTypes.h"

namespace Osp { namespace Uix {

class SensorManager {
public:
    static const long MIN_INTERVAL_MS = 100;
    static const long MAX_INTERVAL_MS = 60000;

    SensorManager();
    ~SensorManager();
    SensorManager(const SensorManager&) = delete;
    SensorManager& operator=(const SensorManager&) = delete;

    // E_INVALID_STATE when called a second time.
    result Construct();
    bool IsAvailable(SensorType type) const;
    // E_INVALID_ARG for a sensor the device does not have.
    result GetMinInterval(SensorType type, long& intervalMs) const;
    result GetMaxInterval(SensorType type, long& intervalMs) const;

    // The listener is not owned and must be removed before it goes (or the
    // manager deleted). E_INVALID_STATE before Construct; E_INVALID_ARG for a
    // sensor the device does not have; E_OUT_OF_RANGE for an interval outside
    // MIN_INTERVAL_MS..MAX_INTERVAL_MS. Adding a listener again for the same
    // sensor replaces its interval and dataChanged.
    result AddSensorListener(ISensorEventListener& listener, SensorType type, long intervalMs, bool dataChanged);
    // E_OBJ_NOT_FOUND when the listener was not added for the sensor.
    result RemoveSensorListener(ISensorEventListener& listener, SensorType type);
    // Removes the listener from every sensor; E_OBJ_NOT_FOUND when it was on none.
    result RemoveSensorListener(ISensorEventListener& listener);

    struct Subscription;  // one listener on one sensor and its timer

private:
    bool m_constructed = false;
    std::vector<std::shared_ptr<Subscription>> m_subscriptions;  // timers in flight hold weak references
};

}}  // namespace Osp::Uix
