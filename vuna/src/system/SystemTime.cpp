/*
 * Reads the platform clock for SystemTime's current time and ticks, recording success or failure
 * as the last result.
 */
#include "vuna/system/SystemTime.h"

#include "base/Clock.h"
#include "vuna/base/Log.h"

namespace Osp { namespace System {

using Osp::Base::Runtime::Clock;

result SystemTime::GetCurrentTime(TimeMode mode, Osp::Base::DateTime& out)
{
    switch (mode) {
    // Wall and standard time both come from the wall clock; only UTC time has its own reading.
    case WALL_TIME:
    case STANDARD_TIME:
        out = Clock::GetWallTime();
        break;
    case UTC_TIME:
        out = Clock::GetUtcTime();  // in virtual time, the virtual wall clock too
        break;
    default:
        AppLogException("Unknown time mode %d.", static_cast<int>(mode));
        SetLastResult(E_INVALID_ARG);
        return E_INVALID_ARG;
    }
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

result SystemTime::GetTicks(long long& ticks)
{
    ticks = Clock::GetTicks();
    SetLastResult(E_SUCCESS);
    return E_SUCCESS;
}

}}  // namespace Osp::System
