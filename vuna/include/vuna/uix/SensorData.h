#pragma once
// One reading of a sensor, as a listener receives it.

#include <map>

#include "vuna/base/Object.h"
#include "vuna/base/Result.h"
#include "vuna/uix/SensorTypes.h"

namespace Osp { namespace Uix {

class SensorData : public Osp::Base::Object {
public:
    explicit SensorData(SensorType type) : m_type(type) {}
    ~SensorData() override = default;

    SensorType GetSensorType() const { return m_type; }
    // E_INVALID_ARG for a key this reading does not carry.
    result GetValue(SensorDataKey key, float& value) const;
    void SetValue(SensorDataKey key, float value) { m_values[key] = value; }

private:
    SensorType m_type;
    std::map<SensorDataKey, float> m_values;
};

}}  // namespace Osp::Uix
