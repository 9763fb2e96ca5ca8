// Stands in for the SDK's java.exe in the Wine tests. It reports what the
// launcher gave it and exercises every path of the relay:
//   - each argument on a line "fake-java: argv[i]=<argument>";
//   - a line on standard error;
//   - with FAKE_JAVA_BINARY=1, bytes that are not text;
//   - "fake-java: ready", then every byte read from standard input, unchanged,
//     until the end of input or until the input holds "quit";
//     with FAKE_JAVA_LINES=1 each input line comes back as
//     "fake-java: line [<line>]" instead, which stays readable on a screen;
//     with FAKE_JAVA_SKIP_INPUT=1 the input is not read at all;
//   - "fake-java: exit <n>" and the exit code n from FAKE_JAVA_EXIT (default 0).
// With FAKE_JAVA_CLOSE_OUTPUT=1 it closes its standard output and error right
// after "fake-java: ready", then reads standard input to its end and exits
// with the number of lines it read.
// With FAKE_JAVA_CONSOLE_CHECK=1 it only writes "console check: ok" with
// WriteConsoleA and exits 0, or exits 1 when standard output is no console:
// the console test uses it to find out whether a console can be had at all.
// All writes go straight to the handles so that no runtime buffering or
// newline translation changes the bytes or their order.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void WriteBytes(DWORD standardHandle, const std::string& bytes)
{
    const HANDLE handle = GetStdHandle(standardHandle);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool EnvironmentFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void EchoLines(std::string& pending, const std::string& chunk)
{
    pending += chunk;
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        WriteBytes(STD_OUTPUT_HANDLE, "fake-java: line [" + line + "]\n");
    }
}

void EchoInput(bool byLine)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string seen;
    std::string pending;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        const std::string chunk(buffer, read);
        if (byLine) {
            EchoLines(pending, chunk);
        } else {
            WriteBytes(STD_OUTPUT_HANDLE, chunk);
        }
        seen += chunk;
        if (seen.find("quit") != std::string::npos) {
            break;
        }
    }
}

// The output ends here; the input is still read.
int CloseOutputAndCountInputLines()
{
    CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    CloseHandle(GetStdHandle(STD_ERROR_HANDLE));
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    int lines = 0;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        for (DWORD i = 0; i < read; ++i) {
            lines += buffer[i] == '\n' ? 1 : 0;
        }
    }
    return lines;
}

int CheckConsole()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    static const char kText[] = "console check: ok\r\n";
    if (!GetConsoleMode(output, &mode) || !WriteConsoleA(output, kText, sizeof kText - 1, &written, nullptr)) {
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (EnvironmentFlag("FAKE_JAVA_CONSOLE_CHECK")) {
        return CheckConsole();
    }
    for (int i = 0; i < argc; ++i) {
        WriteBytes(STD_OUTPUT_HANDLE, "fake-java: argv[" + std::to_string(i) + "]=" + argv[i] + "\n");
    }
    WriteBytes(STD_ERROR_HANDLE, "fake-java: to stderr\n");
    if (EnvironmentFlag("FAKE_JAVA_BINARY")) {
        static const char kBytes[] = "fake-java: bytes \x00\xff\x1b\x80\x7f\r\n";
        WriteBytes(STD_OUTPUT_HANDLE, std::string(kBytes, sizeof kBytes - 1));
    }
    WriteBytes(STD_OUTPUT_HANDLE, "fake-java: ready\n");
    if (EnvironmentFlag("FAKE_JAVA_CLOSE_OUTPUT")) {
        return CloseOutputAndCountInputLines();
    }
    if (!EnvironmentFlag("FAKE_JAVA_SKIP_INPUT")) {
        EchoInput(EnvironmentFlag("FAKE_JAVA_LINES"));
    }
    const char* code = std::getenv("FAKE_JAVA_EXIT");
    const int exitCode = code != nullptr ? std::atoi(code) : 0;
    WriteBytes(STD_OUTPUT_HANDLE, "\nfake-java: exit " + std::to_string(exitCode) + "\n");
    return exitCode;
}
