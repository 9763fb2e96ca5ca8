#pragma once

#include <windows.h>

#include <atomic>

namespace javalaunch {

// The launcher's standard input, shared with the main thread, which closes it
// at shutdown.
extern HANDLE g_consoleInput;

// Set at start; the main thread clears it once the tool's output has ended.
// The input thread looks at it before each read. Atomic because two threads
// touch it without a lock.
extern std::atomic<bool> g_run;

// What the input thread needs beside the globals. pipeClosed is written by the
// input thread only and read by the main thread only after the thread ended.
struct ConsoleInputRelay {
    HANDLE pipeWriteEnd = nullptr;  // the tool's standard input, launcher side
    bool pipeClosed = false;        // the thread closed pipeWriteEnd at end of input
    bool inputIsConsole = false;    // decided by the main thread before the thread starts
};

// Thread procedure; the parameter is a ConsoleInputRelay*. Copies what is
// typed at the console, one character at a time, or what arrives on a
// redirected standard input, to the tool. Returns 1.
DWORD WINAPI ConsoleInputThread(LPVOID parameter);

}  // namespace javalaunch
