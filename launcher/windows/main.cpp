// javalaunch: runs the platform SDK's Java tool on the archive beside this
// program for one project and relays the tool's console both ways.
//
//   javalaunch -s|-td|-tr <project directory>

#include <direct.h>
#include <windows.h>

#include <iostream>
#include <optional>
#include <string>

#include "ChildPipes.h"
#include "CommandLine.h"
#include "ConsoleInputThread.h"
#include "FatalError.h"
#include "LaunchChild.h"
#include "ProjectFile.h"
#include "ProjectPath.h"
#include "ProjectSwitch.h"
#include "PumpChildOutput.h"
#include "StandardHandles.h"

using namespace javalaunch;

namespace {

// Scripts and IDEs must be able to tell a usage error from a run.
constexpr int kInvalidArgumentsExitCode = 2;

std::string CurrentDirectory()
{
    char buffer[2048];
    return _getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string ModulePath()
{
    char buffer[2048];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

void PrintSummary(const std::string& summary)
{
    std::cout << std::endl << summary << std::endl;
}

void CloseOrDie(HANDLE handle)
{
    if (!CloseHandle(handle)) {
        ReportFatalApiError("CloseHandle");
    }
}

void WaitOrDie(HANDLE handle, DWORD milliseconds, DWORD* result = nullptr)
{
    const DWORD outcome = WaitForSingleObject(handle, milliseconds);
    if (outcome == WAIT_FAILED) {
        ReportFatalApiError("WaitForSingleObject");
    }
    if (result != nullptr) {
        *result = outcome;
    }
}

// With a console, the input thread is blocked reading the keyboard; it goes
// when a key is pressed, so the wait may last until then.
// A redirected input can be a pipe whose writer keeps it open for ever, and
// closing a handle another thread is reading can block. So the pending read
// is cancelled first, again and again in case the thread was just about to
// start one, and the handle is closed only once the thread has gone. Where
// reads cannot be cancelled (Wine) the launcher stops waiting after a second
// and leaves the thread and the handle to the end of the process.
// Returns whether the thread has ended.
bool StopInputThread(HANDLE thread, bool inputIsConsole)
{
    if (inputIsConsole) {
        CloseOrDie(g_consoleInput);
        g_run = false;
        WaitOrDie(thread, INFINITE);
        return true;
    }
    g_run = false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        CancelSynchronousIo(thread);
        DWORD outcome = WAIT_TIMEOUT;
        WaitOrDie(thread, 50, &outcome);
        if (outcome == WAIT_OBJECT_0) {
            // A missing standard input is a null handle, which there is nothing to close.
            if (g_consoleInput != nullptr) {
                CloseOrDie(g_consoleInput);
            }
            return true;
        }
    }
    return false;
}

// The exit code of a process that has ended.
DWORD ExitCodeOf(HANDLE process)
{
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process, &exitCode)) {
        ReportFatalApiError("GetExitCodeProcess");
    }
    return exitCode;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::optional<LauncherArguments> arguments = ParseLauncherArguments(argc, argv);
    if (!arguments) {
        std::cout << "The arguments are invalid" << std::endl;
        return kInvalidArgumentsExitCode;
    }

    const std::string projectPath = ResolveProjectPath(arguments->projectArgument, CurrentDirectory());
    const std::string sdkPath = ReadSdkPathFromFile(ProjectFileName(arguments->projectArgument));
    const std::string commandLine =
        ComposeCommandLine(sdkPath, JarPathFromModulePath(ModulePath()), projectPath, arguments->buildType);
    const std::string summary = ComposeSummary(arguments->projectArgument, arguments->buildType);
    PrintSummary(summary);

    ChildPipes pipes = CreateChildPipes();
    g_consoleInput = GetStdHandle(STD_INPUT_HANDLE);
    if (g_consoleInput == INVALID_HANDLE_VALUE) {
        ReportFatalApiError("GetStdHandle");
    }

    const HANDLE process = LaunchChild(commandLine, pipes);
    CloseChildEnds(pipes);

    // Static: an input thread still blocked in a read when main returns keeps
    // using it until the process ends.
    static ConsoleInputRelay inputRelay;
    inputRelay.pipeWriteEnd = pipes.inputWrite;
    inputRelay.inputIsConsole = IsConsoleHandle(g_consoleInput);
    const HANDLE inputThread = CreateThread(nullptr, 0, ConsoleInputThread, &inputRelay, 0, nullptr);
    if (inputThread == nullptr) {
        ReportFatalApiError("CreateThread");
    }

    PumpChildOutput(pipes.outputRead);
    // The tool may close its output and still read its input: the input
    // thread goes on relaying until the tool has exited.
    WaitOrDie(process, INFINITE);

    const bool inputThreadEnded = StopInputThread(inputThread, inputRelay.inputIsConsole);
    CloseOrDie(inputThread);

    CloseOrDie(pipes.outputRead);
    // A thread still running may yet write to the pipe or close it itself; the
    // handle is then left to the end of the process.
    if (inputThreadEnded && !inputRelay.pipeClosed) {
        CloseOrDie(pipes.inputWrite);
    }

    const DWORD exitCode = ExitCodeOf(process);
    CloseOrDie(process);

    PrintSummary(summary);
    return static_cast<int>(exitCode);
}
