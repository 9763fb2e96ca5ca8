#pragma once
// A property that must hold for every input. A broken one aborts, which
// libFuzzer records as a crash with its input and a replay run reports as a
// failed test.

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", property);
        std::abort();
    }
}
