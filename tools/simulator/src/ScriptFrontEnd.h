#pragma once
// Runs a script file on the device, step by step, until its end, a step that
// fails, the app ending or a stop signal.

#include <csignal>
#include <string>
#include <vector>

#include "ScriptStep.h"

namespace VunaSim {

class DeviceDriver;
class StepRunner;

class ScriptFrontEnd {
public:
    // Reads and parses the script; false with a message when it cannot be
    // read or a line is no step (nothing has run then).
    bool Load(const std::string& path, std::string& error);

    // 0 when every step ran or the app ended (said on standard output), 1
    // when a step failed or stop was set (said on standard error).
    int Run(DeviceDriver& driver, StepRunner& runner, const volatile std::sig_atomic_t& stop) const;

    const std::vector<ScriptStep>& GetSteps() const { return m_steps; }

private:
    std::string m_path;
    std::vector<ScriptStep> m_steps;
};

}  // namespace VunaSim
