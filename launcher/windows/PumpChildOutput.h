#pragma once

#include <windows.h>

namespace javalaunch {

// Copies everything the tool writes to the launcher's standard output, bytes
// unchanged, until the output pipe breaks because every writer has closed it.
// Runs on the main thread; a failing read or write ends the launcher.
void PumpChildOutput(HANDLE outputRead);

}  // namespace javalaunch
