#include "StandardHandles.h"

namespace javalaunch {

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool WriteAllToOutput(HANDLE output, bool outputIsConsole, const char* data, DWORD size)
{
    while (size > 0) {
        DWORD written = 0;
        const BOOL ok = outputIsConsole ? WriteConsoleA(output, data, size, &written, nullptr)
                                        : WriteFile(output, data, size, &written, nullptr);
        if (!ok) {
            return false;
        }
        if (written == 0) {
            // A write that makes no progress would spin for ever; report it as a failure.
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace javalaunch
