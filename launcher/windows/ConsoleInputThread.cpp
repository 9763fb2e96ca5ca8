#include "ConsoleInputThread.h"

#include "FatalError.h"

namespace javalaunch {

HANDLE g_consoleInput = nullptr;
std::atomic<bool> g_run{true};

namespace {

// Redirected input has an end, unlike a console: the tool must see it too, so
// its input pipe is closed. The output relay carries on meanwhile.
void EndOfRedirectedInput(ConsoleInputRelay& relay)
{
    if (!CloseHandle(relay.pipeWriteEnd)) {
        ReportFatalApiError("CloseHandle");
    }
    relay.pipeClosed = true;
}

// Returns the number of bytes read; 0 means the input is over for this thread.
DWORD ReadRedirectedInput(ConsoleInputRelay& relay, char* buffer, DWORD size)
{
    DWORD read = 0;
    if (g_consoleInput == nullptr) {
        // No standard input at all: behave as if it were empty.
        EndOfRedirectedInput(relay);
        return 0;
    }
    const BOOL ok = ReadFile(g_consoleInput, buffer, size, &read, nullptr);
    if (ok && read > 0) {
        return read;
    }
    if (!g_run) {
        // Shutdown cancelled the read; the main thread closes the pipe.
        return 0;
    }
    // A file ends with a successful read of nothing, a pipe with a broken pipe.
    if (ok || GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
        EndOfRedirectedInput(relay);
        return 0;
    }
    ReportFatalApiError("ReadFile");
}

}  // namespace

DWORD WINAPI ConsoleInputThread(LPVOID parameter)
{
    ConsoleInputRelay& relay = *static_cast<ConsoleInputRelay*>(parameter);
    char buffer[256];
    while (g_run) {
        DWORD read = 0;
        if (relay.inputIsConsole) {
            // One character at a time, so that each keystroke the console hands
            // over reaches the tool without waiting for more.
            if (!ReadConsoleA(g_consoleInput, buffer, 1, &read, nullptr)) {
                if (!g_run) {
                    // Shutdown closed the console input between our look at the flag
                    // and this read: the tool has ended, so this is no failure, and a
                    // report would replace the tool's exit status.
                    break;
                }
                ReportFatalApiError("ReadConsole");
            }
        } else {
            read = ReadRedirectedInput(relay, buffer, sizeof buffer - 1);
            if (read == 0) {
                break;
            }
        }
        buffer[read] = '\0';
        DWORD written = 0;
        if (!WriteFile(relay.pipeWriteEnd, buffer, read, &written, nullptr)) {
            // The tool has closed its input, usually because it has exited. A write
            // finds ERROR_NO_DATA when that has already happened, ERROR_BROKEN_PIPE
            // when it happens while the write waits for room in a full pipe.
            const DWORD error = GetLastError();
            if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
                break;
            }
            if (!relay.inputIsConsole && !g_run) {
                // The tool has ended and the main thread has stopped waiting for us.
                break;
            }
            ReportFatalApiError("WriteFile");
        }
    }
    return 1;
}

}  // namespace javalaunch
