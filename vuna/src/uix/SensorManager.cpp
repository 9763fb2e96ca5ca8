/*
 * Offers only GPS as a sensor, with one Subscription for each listener and type. Each subscription
 * runs its own repeating Clock timer. On each tick it reads the position from GpsHooks and passes
 * it to its listener, skipping repeats when asked to. The manager holds the subscriptions through
 * shared pointers, and each timer callback holds only a weak pointer, so a subscription that has
 * been removed or destroyed ignores its pending tick.
 */
#include "vuna/uix/SensorManager.h"

#include <algorithm>
#include <new>

#include "base/Clock.h"
#include "vuna/hooks/GpsHooks.h"

namespace Osp { namespace Uix {

using Osp::Base::Runtime::Clock;

namespace {

// The result is stored as the last result and returned unchanged.
result Record(result r)
{
    SetLastResult(r);
    return r;
}

}  // namespace

// The subscription is shared so that its timer callback can test, through weak_from_this, whether
// it still exists.
struct SensorManager::Subscription : std::enable_shared_from_this<Subscription> {
    ISensorEventListener* pListener = nullptr;  // not owned
    SensorType type = SENSOR_TYPE_GPS;
    long intervalMs = MIN_INTERVAL_MS;
    // When set, a reading equal to the last one delivered is not sent again.
    bool dataChanged = false;
    Clock::TimerId timer = 0;
    // delivered tells whether any reading has gone out yet; latitude, longitude and altitude hold
    // the last reading that went out.
    bool delivered = false;
    double latitude = 0.0;
    double longitude = 0.0;
    float altitude = 0.0f;

    void Arm()
    {
        // The previous timer is cancelled first, so each subscription has at most one tick
        // pending; arming again after a new interval replaces the old schedule.
        Clock::Cancel(timer);
        const std::weak_ptr<Subscription> self = weak_from_this();
        timer = Clock::Schedule(intervalMs, [self] {
            if (const std::shared_ptr<Subscription> subscription = self.lock()) {
                // The id is cleared because this timer has already fired.
                subscription->timer = 0;
                subscription->Tick();
            }
        });
    }

    void Stop()
    {
        Clock::Cancel(timer);
        timer = 0;
    }

    void Tick()
    {
        // The next reading is due whatever this one brings; a listener that
        // removes itself in its call cancels it.
        Arm();
        SensorData data(type);
        double lat = 0.0;
        double lon = 0.0;
        float alt = 0.0f;
        if (!Osp::Hooks::GpsHooks::GetPosition(lat, lon, alt)) {
            // When no position can be read, nothing is sent, and the next tick is already armed.
            return;
        }
        // The first reading always goes out. After that, with dataChanged set, a reading whose
        // three values compare exactly equal to the last one is skipped.
        if (dataChanged && delivered && lat == latitude && lon == longitude && alt == altitude) {
            return;
        }
        delivered = true;
        latitude = lat;
        longitude = lon;
        altitude = alt;
        // SensorData holds floats, so latitude and longitude are narrowed here, while the full
        // doubles are kept for the comparison above.
        data.SetValue(GPS_DATA_KEY_LATITUDE, static_cast<float>(lat));
        data.SetValue(GPS_DATA_KEY_LONGITUDE, static_cast<float>(lon));
        data.SetValue(GPS_DATA_KEY_ALTITUDE, alt);
        pListener->OnDataReceived(type, data, E_SUCCESS);
    }
};

SensorManager::SensorManager() = default;

SensorManager::~SensorManager()
{
    // Every pending timer is cancelled before the subscriptions go away.
    for (const std::shared_ptr<Subscription>& subscription : m_subscriptions) {
        subscription->Stop();
    }
}

result SensorManager::Construct()
{
    if (m_constructed) {
        return Record(E_INVALID_STATE);
    }
    m_constructed = true;
    return Record(E_SUCCESS);
}

bool SensorManager::IsAvailable(SensorType type) const
{
    return type == SENSOR_TYPE_GPS;
}

result SensorManager::GetMinInterval(SensorType type, long& intervalMs) const
{
    if (!IsAvailable(type)) {
        return Record(E_INVALID_ARG);
    }
    intervalMs = MIN_INTERVAL_MS;
    return Record(E_SUCCESS);
}

result SensorManager::GetMaxInterval(SensorType type, long& intervalMs) const
{
    if (!IsAvailable(type)) {
        return Record(E_INVALID_ARG);
    }
    intervalMs = MAX_INTERVAL_MS;
    return Record(E_SUCCESS);
}

result SensorManager::AddSensorListener(ISensorEventListener& listener, SensorType type, long intervalMs,
                                        bool dataChanged)
{
    if (!m_constructed) {
        return Record(E_INVALID_STATE);
    }
    if (!IsAvailable(type)) {
        return Record(E_INVALID_ARG);
    }
    // Both limits are inclusive.
    if (intervalMs < MIN_INTERVAL_MS || intervalMs > MAX_INTERVAL_MS) {
        return Record(E_OUT_OF_RANGE);
    }
    try {
        std::shared_ptr<Subscription> subscription;
        // An existing listener and type pair is reused, so adding again only changes the interval
        // and the dataChanged flag and restarts the timer.
        for (const std::shared_ptr<Subscription>& existing : m_subscriptions) {
            if (existing->pListener == &listener && existing->type == type) {
                subscription = existing;
            }
        }
        if (!subscription) {
            subscription = std::make_shared<Subscription>();
            subscription->pListener = &listener;
            subscription->type = type;
            m_subscriptions.push_back(subscription);
        }
        subscription->intervalMs = intervalMs;
        subscription->dataChanged = dataChanged;
        subscription->Arm();
        // A timer id of zero from Clock::Schedule is reported as E_OUT_OF_MEMORY.
        if (subscription->timer == 0) {
            return Record(E_OUT_OF_MEMORY);
        }
    } catch (const std::bad_alloc&) {
        return Record(E_OUT_OF_MEMORY);
    }
    return Record(E_SUCCESS);
}

result SensorManager::RemoveSensorListener(ISensorEventListener& listener, SensorType type)
{
    const auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                                 [&listener, type](const std::shared_ptr<Subscription>& subscription) {
                                     // Only the subscription for this exact listener and type is
                                     // removed; the listener's subscriptions of other types keep
                                     // ticking.
                                     return subscription->pListener == &listener && subscription->type == type;
                                 });
    if (it == m_subscriptions.end()) {
        return Record(E_OBJ_NOT_FOUND);
    }
    (*it)->Stop();
    m_subscriptions.erase(it);
    return Record(E_SUCCESS);
}

result SensorManager::RemoveSensorListener(ISensorEventListener& listener)
{
    bool found = false;
    // Every subscription of the listener is stopped and removed, whatever its type;
    // E_OBJ_NOT_FOUND is returned only when there was none.
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        if ((*it)->pListener == &listener) {
            (*it)->Stop();
            it = m_subscriptions.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return Record(found ? E_SUCCESS : E_OBJ_NOT_FOUND);
}

}}  // namespace Osp::Uix
