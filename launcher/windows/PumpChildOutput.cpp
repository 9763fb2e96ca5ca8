#include "PumpChildOutput.h"

#include "FatalError.h"
#include "StandardHandles.h"

namespace javalaunch {

void PumpChildOutput(HANDLE outputRead)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE) {
        ReportFatalApiError("GetStdHandle");
    }
    // WriteConsoleA fails on a file or a pipe, which is what an IDE, a script or
    // CI gives us; those get WriteFile instead.
    const bool outputIsConsole = IsConsoleHandle(output);

    char buffer[256];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(outputRead, buffer, sizeof buffer, &read, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) {
                return;
            }
            ReportFatalApiError("ReadFile");
        }
        // A successful read of nothing (the tool wrote zero bytes) leaves a stale
        // last error behind; there is nothing to relay, so just read again.
        if (read == 0) {
            continue;
        }
        if (!WriteAllToOutput(output, outputIsConsole, buffer, read)) {
            ReportFatalApiError(outputIsConsole ? "WriteConsole" : "WriteFile");
        }
    }
}

}  // namespace javalaunch
