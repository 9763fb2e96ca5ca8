#pragma once

#include <windows.h>

namespace javalaunch {

// True when the handle is a console; false for files, pipes, the null device
// and missing handles. The console calls fail on anything else, so every
// relay picks its read and write calls with this.
bool IsConsoleHandle(HANDLE handle);

// Writes all of data to the launcher's standard output: WriteConsoleA on a
// console, WriteFile otherwise. Returns false, with the last error set, when
// a write fails.
bool WriteAllToOutput(HANDLE output, bool outputIsConsole, const char* data, DWORD size);

}  // namespace javalaunch
