#pragma once
// Readings of a sensor a listener was added for. Called on the event thread,
// one reading per call, in the order the readings were taken. The listener
// may remove itself (or delete its SensorManager) inside the call; nothing
// arrives after it is removed.

#include "vuna/base/Result.h"
#include "vuna/uix/SensorData.h"
#include "vuna/uix/SensorTypes.h"

namespace Osp { namespace Uix {

class ISensorEventListener {
public:
    virtual ~ISensorEventListener() = default;
    virtual void OnDataReceived(SensorType sensorType, SensorData& sensorData, result r) = 0;
};

}}  // namespace Osp::Uix
