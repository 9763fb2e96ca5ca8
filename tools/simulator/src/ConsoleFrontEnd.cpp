#include "ConsoleFrontEnd.h"

#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "DeviceDriver.h"
#include "ProgramName.h"
#include "ScriptParser.h"
#include "StepRunner.h"

namespace VunaSim {

void ConsoleFrontEnd::Run(const volatile std::sig_atomic_t& stop)
{
    std::string pending;
    bool inputOpen = true;
    int lineNumber = 0;
    while (stop == 0 && !m_driver.IsAppEnded()) {
        m_driver.RunOneRealSlice(50);
        if (!inputOpen) {
            continue;
        }
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            inputOpen = false;
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline = 0;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            ++lineNumber;
            if (ScriptParser::IsSkipped(line)) {
                continue;
            }
            ScriptStep step;
            std::string error;
            if (!ScriptParser::ParseLine(line, step, error)) {
                std::cerr << GetProgramName() << ": " << error << "\n";
                continue;
            }
            step.line = lineNumber;
            if (!m_runner.RunStep(step, error)) {
                std::cerr << GetProgramName() << ": " << step.text << ": " << error << "\n";
            }
        }
    }
}

}  // namespace VunaSim
