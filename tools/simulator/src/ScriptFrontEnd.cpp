/*
 * Loads a script file into parsed steps and runs them in order through a StepRunner, stopping on a
 * signal, at the app's end or at the first failing step.
 */
#include "ScriptFrontEnd.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "DeviceDriver.h"
#include "ProgramName.h"
#include "ScriptParser.h"
#include "StepRunner.h"

namespace VunaSim {

bool ScriptFrontEnd::Load(const std::string& path, std::string& error)
{
    // Binary mode hands the parser the file's bytes unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::string parseError;
    std::vector<ScriptStep> steps;
    if (!ScriptParser::Parse(content.str(), steps, parseError)) {
        error = path + ": " + parseError;
        return false;
    }
    // Set only after a successful parse, so a failed Load keeps the previous script.
    m_path = path;
    m_steps = std::move(steps);
    return true;
}

int ScriptFrontEnd::Run(DeviceDriver& driver, StepRunner& runner, const volatile std::sig_atomic_t& stop) const
{
    for (const ScriptStep& step : m_steps) {
        // Checked before each step and ahead of the app's end: a stop returns 1, while the app
        // ending returns 0 with its message on standard output.
        if (stop != 0) {
            std::cerr << GetProgramName() << ": stopped at line " << step.line << "\n";
            return 1;
        }
        if (driver.IsAppEnded()) {
            std::cout << GetProgramName() << ": the app ended before line " << step.line << "\n";
            return 0;
        }
        std::string error;
        if (!runner.RunStep(step, error)) {
            std::cerr << GetProgramName() << ": " << m_path << ": line " << step.line << ": " << step.text << ": " << error
                      << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace VunaSim
