/*
 * Looks up the value stored for a key and records the result; a missing key gives E_INVALID_ARG
 * and leaves value unchanged.
 */
#include "vuna/uix/SensorData.h"

namespace Osp { namespace Uix {

result SensorData::GetValue(SensorDataKey key, float& value) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        SetLastResult(E_INVALID_ARG);
        return E_INVALID_ARG;
    }
    value = it->second;
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

}}  // namespace Osp::Uix
