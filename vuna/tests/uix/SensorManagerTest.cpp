/*
 * Tests GPS delivery by SensorManager against a simulated clock and a simulated position.
 * VirtualTimeTest supplies the virtual time, DeviceClock::Advance moves it forward and fires due
 * timers, and VunaDevice::Gps holds the simulated fix. The recording listener stamps each reading
 * with the tick at which it arrived, reads the three GPS values and then runs an optional hook.
 * SetUp and TearDown clear the position on both sides so no fix carries over between tests.
 */
#include "vuna/uix/SensorManager.h"

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/VirtualTimeFixture.h"
#include "vuna/device/DeviceClock.h"
#include "vuna/device/Gps.h"

using namespace Osp::Uix;
using VunaDevice::DeviceClock;

namespace VunaTest { namespace {

// at is the DeviceClock tick at delivery; the coordinates are read as floats.
struct Reading {
    std::int64_t at;
    float latitude;
    float longitude;
    float altitude;
};

class RecordingSensorListener : public ISensorEventListener {
public:
    void OnDataReceived(SensorType sensorType, SensorData& data, result r) override
    {
        EXPECT_EQ(SENSOR_TYPE_GPS, sensorType);
        EXPECT_EQ(E_SUCCESS, r);
        // The tick is taken on arrival, which lets tests check exactly when each interval fired.
        Reading reading{DeviceClock::GetTicks(), 0, 0, 0};
        EXPECT_EQ(E_SUCCESS, data.GetValue(GPS_DATA_KEY_LATITUDE, reading.latitude));
        EXPECT_EQ(E_SUCCESS, data.GetValue(GPS_DATA_KEY_LONGITUDE, reading.longitude));
        EXPECT_EQ(E_SUCCESS, data.GetValue(GPS_DATA_KEY_ALTITUDE, reading.altitude));
        readings.push_back(reading);
        if (after) {
            after();
        }
    }
    std::vector<Reading> readings;
    std::function<void()> after;
};

class SensorManagerTest : public VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        VunaDevice::Gps::ClearPosition();
        // Construct must succeed before listeners can be added; an unconstructed manager returns
        // E_INVALID_STATE.
        m_manager.reset(new SensorManager());
        ASSERT_EQ(E_SUCCESS, m_manager->Construct());
    }
    void TearDown() override
    {
        // The manager is destroyed before virtual time is torn down, so its timers go while the
        // clock still exists.
        m_manager.reset();
        VunaDevice::Gps::ClearPosition();
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<SensorManager> m_manager;
    RecordingSensorListener m_listener;
};

TEST_F(SensorManagerTest, TheGpsReportsThePositionTheSimulatorSetsEveryInterval)
{
    // Interval of 1000 ticks; false means a reading on every interval, whether or not the position
    // changed.
    ASSERT_EQ(E_SUCCESS, m_manager->AddSensorListener(m_listener, SENSOR_TYPE_GPS, 1000, false));
    // The ticks at 1000 and 2000 pass without a fix and deliver nothing.
    DeviceClock::Advance(2500);
    EXPECT_TRUE(m_listener.readings.empty()) << "no fix, no reading";

    ASSERT_EQ(E_SUCCESS, VunaDevice::Gps::SetPosition(39.9526, -75.1652, 12.5f));
    // From 2500 to 3000 reaches the third tick, the first one with a fix.
    DeviceClock::Advance(500);  // the next interval ends at 3000
    ASSERT_EQ(1u, m_listener.readings.size());
    EXPECT_EQ(m_start + 3000, m_listener.readings[0].at);
    EXPECT_FLOAT_EQ(39.9526f, m_listener.readings[0].latitude);
    EXPECT_FLOAT_EQ(-75.1652f, m_listener.readings[0].longitude);
    EXPECT_FLOAT_EQ(12.5f, m_listener.readings[0].altitude);

    // The ticks at 4000 and 5000 bring the count to 3.
    DeviceClock::Advance(2000);
    EXPECT_EQ(3u, m_listener.readings.size()) << "the same position, read again every interval";
    ASSERT_EQ(E_SUCCESS, VunaDevice::Gps::SetPosition(37.5665, 126.978, 0.0f));
    // The tick at 6000 carries the new position as the fourth reading.
    DeviceClock::Advance(1000);
    ASSERT_EQ(4u, m_listener.readings.size());
    EXPECT_FLOAT_EQ(37.5665f, m_listener.readings[3].latitude);
}

TEST_F(SensorManagerTest, WithDataChangedOnlyNewPositionsArrive)
{
    ASSERT_EQ(E_SUCCESS, VunaDevice::Gps::SetPosition(10.0, 20.0, 0.0f));
    // The position is set before the listener is added, so the first 500-tick interval already has
    // a fix to report.
    ASSERT_EQ(E_SUCCESS, m_manager->AddSensorListener(m_listener, SENSOR_TYPE_GPS, 500, true));
    // Ten ticks pass, but only the first delivers, because the position never changes.
    DeviceClock::Advance(5000);
    EXPECT_EQ(1u, m_listener.readings.size());
    VunaDevice::Gps::SetPosition(10.0, 20.0, 0.0f);
    DeviceClock::Advance(5000);
    EXPECT_EQ(1u, m_listener.readings.size()) << "the same place again is no change";
    // A shift of 0.001 in latitude counts as a change.
    VunaDevice::Gps::SetPosition(10.001, 20.0, 0.0f);
    DeviceClock::Advance(500);
    EXPECT_EQ(2u, m_listener.readings.size());
}

TEST_F(SensorManagerTest, NothingArrivesAfterRemovalOrDeletion)
{
    VunaDevice::Gps::SetPosition(1.0, 2.0, 3.0f);
    RecordingSensorListener other;
    ASSERT_EQ(E_SUCCESS, m_manager->AddSensorListener(m_listener, SENSOR_TYPE_GPS, 1000, false));
    ASSERT_EQ(E_SUCCESS, m_manager->AddSensorListener(other, SENSOR_TYPE_GPS, 1000, false));
    // A listener may remove itself inside its call.
    m_listener.after = [this] { EXPECT_EQ(E_SUCCESS, m_manager->RemoveSensorListener(m_listener)); };
    DeviceClock::Advance(3000);
    EXPECT_EQ(1u, m_listener.readings.size());
    // The other listener gets all three ticks in 3000 ticks of time.
    EXPECT_EQ(3u, other.readings.size());
    // Removing a listener that was already removed, this time through the type overload, reports
    // E_OBJ_NOT_FOUND.
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_manager->RemoveSensorListener(m_listener, SENSOR_TYPE_GPS));

    // Deleting the manager from inside its own callback: the reading at the next tick arrives,
    // then nothing more, and no timers stay pending.
    other.after = [this] { m_manager.reset(); };
    DeviceClock::Advance(5000);
    EXPECT_EQ(4u, other.readings.size());
    EXPECT_EQ(0u, DeviceClock::GetPendingTimerCount());
}

TEST_F(SensorManagerTest, RefusesWhatTheDeviceCannotDo)
{
    SensorManager unconstructed;
    EXPECT_EQ(E_INVALID_STATE, unconstructed.AddSensorListener(m_listener, SENSOR_TYPE_GPS, 1000, false));
    EXPECT_EQ(E_INVALID_STATE, m_manager->Construct());
    EXPECT_TRUE(m_manager->IsAvailable(SENSOR_TYPE_GPS));
    // Only GPS is available; any other type value is refused with E_INVALID_ARG.
    EXPECT_FALSE(m_manager->IsAvailable(static_cast<SensorType>(1)));
    EXPECT_EQ(E_INVALID_ARG, m_manager->AddSensorListener(m_listener, static_cast<SensorType>(1), 1000, false));
    long interval = 0;
    ASSERT_EQ(E_SUCCESS, m_manager->GetMinInterval(SENSOR_TYPE_GPS, interval));
    // One below the minimum and one above the maximum interval are both out of range.
    EXPECT_EQ(E_OUT_OF_RANGE, m_manager->AddSensorListener(m_listener, SENSOR_TYPE_GPS, interval - 1, false));
    ASSERT_EQ(E_SUCCESS, m_manager->GetMaxInterval(SENSOR_TYPE_GPS, interval));
    EXPECT_EQ(E_OUT_OF_RANGE, m_manager->AddSensorListener(m_listener, SENSOR_TYPE_GPS, interval + 1, false));
    // A latitude of 91 is rejected.
    EXPECT_EQ(E_INVALID_ARG, VunaDevice::Gps::SetPosition(91.0, 0.0, 0.0f));
    double latitude = 0;
    double longitude = 0;
    float altitude = 0;
    // The rejected position is not stored, and because the position was cleared there is no fix to
    // read.
    EXPECT_FALSE(VunaDevice::Gps::GetPosition(latitude, longitude, altitude));
}

}}  // namespace VunaTest
