#pragma once
// The device's sensors and the values they report.

namespace Osp { namespace Uix {

// The simulated device has a GPS receiver and no other sensor.
enum SensorType {
    SENSOR_TYPE_GPS = 5,
};

enum SensorDataKey {
    GPS_DATA_KEY_LATITUDE = 0,   // degrees, north positive
    GPS_DATA_KEY_LONGITUDE = 1,  // degrees, east positive
    GPS_DATA_KEY_ALTITUDE = 2,   // metres
};

}}  // namespace Osp::Uix
