#pragma once
// Platform operations return their result and also record it as the thread's
// last result (see Result.h); Recorded does both in one step:
//     return Recorded(E_INVALID_ARG);

#include "vuna/base/Result.h"

inline result Recorded(result r)
{
    SetLastResult(r);
    return r;
}
