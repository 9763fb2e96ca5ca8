#include "LaunchChild.h"

#include <vector>

#include "FatalError.h"

namespace javalaunch {

HANDLE LaunchChild(const std::string& commandLine, const ChildPipes& pipes)
{
    // CreateProcessA may write into the command line, so it gets its own copy.
    std::vector<char> mutableCommandLine(commandLine.begin(), commandLine.end());
    mutableCommandLine.push_back('\0');

    // cb is 68 in 32-bit builds; sizeof keeps it right in 64-bit ones.
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipes.inputRead;
    startup.hStdOutput = pipes.outputWrite;
    startup.hStdError = pipes.errorWrite;

    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, mutableCommandLine.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                        nullptr, &startup, &process)) {
        ReportFatalApiError("CreateProcess");
    }
    if (!CloseHandle(process.hThread)) {
        ReportFatalApiError("CloseHandle");
    }
    return process.hProcess;
}

}  // namespace javalaunch
