/*
 * Runs the server binary with standard output on a pipe and standard error sent to /dev/null,
 * reads that output until the first newline, the deadline or end of file, and takes the text after
 * "listening on " up to that newline as the address. GetAddress stays empty until Start succeeds.
 * Stop, which the destructor also calls, signals the child and waits for it, and does nothing when
 * no child is running, so calling it twice is harmless. A child started by a Start that then
 * failed to find its address keeps running until Stop.
 */
#pragma once
// The reference ad server (tavro-adserver, sample catalog) as a child process
// of the test, on a free 127.0.0.1 port. Stopped with SIGTERM and reaped when
// the object goes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace TavroTest {

class AdServerProcess {
public:
    // The account of the sample catalog.
    static constexpr const char* CLIENT = "demo";
    static constexpr const char* PASSWORD = "demo-secret";

    AdServerProcess() = default;
    ~AdServerProcess() { Stop(); }
    AdServerProcess(const AdServerProcess&) = delete;
    AdServerProcess& operator=(const AdServerProcess&) = delete;

    // Starts the server and waits (at most maxWaitMs) for the line that names
    // its address. False, with the reason in error, when it does not come.
    bool Start(const std::string& executable, std::string& error, int maxWaitMs = 20000)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "pipe failed";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end, and both original pipe descriptors are
        // closed in the child, so only its stdout holds the pipe open.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string program = executable;
        std::string quiet = "--quiet";
        char* argv[] = {&program[0], &quiet[0], nullptr};
        const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end at once, so read returns 0 (end of file) once the
        // child's stdout closes, rather than blocking forever.
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            m_pid = -1;
            error = "cannot start " + executable;
            return false;
        }

        const std::string prefix = "listening on ";
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
        while (output.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd pfd = {fds[0], POLLIN, 0};
            // The remaining time is recomputed on each pass, so many short reads share one
            // maxWaitMs budget; with 20000 ms and 5000 already spent, poll waits at most 15000. A
            // timeout or poll error ends the loop.
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char buffer[256];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        const std::size_t start = output.find(prefix);
        const std::size_t end = output.find('\n');
        if (start == std::string::npos || end == std::string::npos) {
            error = "the server did not say where it listens: \"" + output + "\"";
            return false;
        }
        m_address = output.substr(start + prefix.size(), end - start - prefix.size());
        return true;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            // Reaping the child keeps it from lingering as a zombie, and resetting m_pid makes any
            // later Stop a no-op.
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    // "http://127.0.0.1:PORT"
    const std::string& GetAddress() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

}  // namespace TavroTest
