#include "AdServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace adserver {

namespace {

const char* const LISTENING = "listening on ";
const int STOP_GRACE_MS = 5000;

}  // namespace

AdServerProcess::~AdServerProcess()
{
    Stop();
}

std::string AdServerProcess::UrlOfLine(const std::string& line)
{
    // A line of any other shape, including one shorter than the prefix, gives an empty URL.
    if (line.compare(0, std::strlen(LISTENING), LISTENING) != 0) {
        return std::string();
    }
    std::string url = line.substr(std::strlen(LISTENING));
    while (!url.empty() && (url.back() == '\r' || url.back() == ' ')) {
        url.pop_back();
    }
    return url.compare(0, 7, "http://") == 0 ? url : std::string();
}

bool AdServerProcess::Start(const std::string& program, int timeoutMs, std::string& error)
{
    // Checked before forking so that a missing or non-executable program yields a message naming
    // the errno, rather than a child that exits with 127.
    if (access(program.c_str(), X_OK) != 0) {
        error = "cannot run the ad server " + program + ": " + std::strerror(errno);
        return false;
    }
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends from leaking into the exec'd program; the dup2 below gives the
    // child a standard-output copy that lacks the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for the ad server: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start the ad server: ") + std::strerror(errno);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (pid == 0) {
        // The child: only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the death signal would never come, so the
        // child gives up instead.
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        // Port 0 lets the kernel choose a free port, which is why the address has to be read back
        // from the output.
        const char* argv[] = {program.c_str(), "--listen",       "127.0.0.1:0", "--allow-host", DEVICE_SERVER_NAME,
                              "--open-stats", "--quiet",     nullptr};
        execv(program.c_str(), const_cast<char* const*>(argv));
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read see end of file once the child exits,
    // so a server that dies early fails at once instead of at the timeout.
    close(pipeEnds[1]);
    // Stored before the wait so that Stop, on any failure below, kills and reaps the child and
    // closes the pipe.
    m_pid = pid;
    m_output = pipeEnds[0];

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            error = "the ad server " + program + " did not say where it listens within " + std::to_string(timeoutMs) +
                    " ms";
            Stop();
            return false;
        }
        pollfd pfd{m_output, POLLIN, 0};
        // The wait never exceeds the time left; a timeout or an interrupted poll loops back to the
        // deadline check, which ends the attempt.
        const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        char c = 0;
        const ssize_t n = read(m_output, &c, 1);
        if (n <= 0) {
            error = "the ad server " + program + " ended before it listened";
            Stop();
            return false;
        }
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        // Other lines are discarded; after success the pipe stays open until Stop.
        m_url = UrlOfLine(line);
        if (!m_url.empty()) {
            return true;
        }
        line.clear();
    }
}

void AdServerProcess::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(STOP_GRACE_MS);
        pid_t done = 0;
        // Checks every 10 ms for up to STOP_GRACE_MS whether the child has exited.
        while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // If the child is still running after the grace period, SIGKILL follows, then a blocking
        // wait so that no zombie is left.
        if (done == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
    m_url.clear();
}

}  // namespace adserver
