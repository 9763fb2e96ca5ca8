#include "ConsoleFrontEnd.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>

#include "DeviceDriver.h"
#include "ProgramName.h"
#include "ScriptParser.h"
#include "StepRunner.h"

namespace VunaSim {

namespace {

// How long one turn of the loop waits for the device, then for input: the
// longest a typed line waits while the device is busy, and how often an
// idle run looks at the stop flag.
const int SLICE_MS = 50;
// A longer line is no step (binary input, say); it is dropped rather than
// held in memory.
const std::size_t MAX_LINE_BYTES = 64 * 1024;

}  // namespace

void ConsoleFrontEnd::Run(const volatile std::sig_atomic_t& stop)
{
    using Clock = std::chrono::steady_clock;
    while (stop == 0 && !m_driver.IsAppEnded()) {
        const Clock::time_point sliceEnd = Clock::now() + std::chrono::milliseconds(SLICE_MS);
        // After a handler the network may have more at once; otherwise the
        // rest of the slice (all of it when the loop had nothing to wait on)
        // is spent waiting for input rather than spinning.
        int waitMs = 0;
        if (!m_driver.RunOneRealSlice(SLICE_MS)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sliceEnd - Clock::now());
            waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        if (!ReadInput(waitMs)) {
            RunPendingLines(true);
            return;
        }
        RunPendingLines(false);
    }
}

bool ConsoleFrontEnd::ReadInput(int waitMs)
{
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&pfd, 1, waitMs);
    if (ready < 0) {
        // A signal (Ctrl-C) is seen by the loop; any other failure would
        // come back at once on every turn.
        return errno == EINTR;
    }
    if (ready == 0) {
        return true;
    }
    if ((pfd.revents & POLLNVAL) != 0) {
        return false;
    }
    char buffer[512];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    if (n == 0) {
        return false;
    }
    m_pending.append(buffer, static_cast<std::size_t>(n));
    if (m_pending.size() > MAX_LINE_BYTES && m_pending.find('\n') == std::string::npos) {
        std::cerr << GetProgramName() << ": a line longer than " << MAX_LINE_BYTES / 1024
                  << " KiB is no step; it is skipped\n";
        m_pending.clear();
        m_skippingLine = true;
    }
    return true;
}

void ConsoleFrontEnd::RunPendingLines(bool atEnd)
{
    std::size_t newline = 0;
    while ((newline = m_pending.find('\n')) != std::string::npos) {
        const std::string line = m_pending.substr(0, newline);
        m_pending.erase(0, newline + 1);
        if (m_skippingLine) {
            m_skippingLine = false;  // the end of the long line
            continue;
        }
        RunLine(line);
    }
    if (atEnd && !m_pending.empty() && !m_skippingLine) {
        const std::string line = m_pending;
        m_pending.clear();
        RunLine(line);
    }
}

void ConsoleFrontEnd::RunLine(const std::string& line)
{
    ++m_lineNumber;
    if (ScriptParser::IsSkipped(line)) {
        return;
    }
    ScriptStep step;
    std::string error;
    if (!ScriptParser::ParseLine(line, step, error)) {
        std::cerr << GetProgramName() << ": " << error << "\n";
        return;
    }
    step.line = m_lineNumber;
    if (!m_runner.RunStep(step, error)) {
        std::cerr << GetProgramName() << ": " << step.text << ": " << error << "\n";
    }
}

}  // namespace VunaSim
