#pragma once

#include "vuna/base/DateTime.h"

namespace Osp { namespace System {

enum TimeMode { UTC_TIME, WALL_TIME, STANDARD_TIME };

class SystemTime {
public:
    // WALL_TIME and STANDARD_TIME give local time, UTC_TIME universal time.
    // In virtual time all three read the virtual wall clock.
    static result GetCurrentTime(TimeMode mode, Osp::Base::DateTime& out);
    // Milliseconds on a monotonic scale.
    static result GetTicks(long long& ticks);

    SystemTime() = delete;
};

}}  // namespace Osp::System
