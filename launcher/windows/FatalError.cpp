#include "FatalError.h"

#include <windows.h>

#include <string>

#include "FatalReport.h"
#include "StandardHandles.h"

namespace javalaunch {

void ReportFatalApiError(const char* apiName)
{
    // Read once: the calls below may overwrite the last error, and the exit code
    // must be the error that was reported.
    const DWORD error = GetLastError();

    char* message = nullptr;
    // Without IGNORE_INSERTS a message with "%1" placeholders would make
    // FormatMessageA read arguments that were never passed.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&message), 0, nullptr);

    // Bounded to 511 bytes: a longer report loses its tail rather than overrun.
    const std::string report = FormatFatalReport(apiName, static_cast<int>(error), message);

    // Redirected output (a file or a pipe) gets the report too; the console call
    // would fail there and the report would be lost.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    WriteAllToOutput(output, IsConsoleHandle(output), report.data(), static_cast<DWORD>(report.size()));

    if (message != nullptr) {
        LocalFree(message);
    }
    ExitProcess(error);
}

}  // namespace javalaunch
