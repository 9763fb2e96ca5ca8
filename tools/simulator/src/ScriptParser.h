#pragma once
// Reads simulator scripts: one step per line; blank lines and lines starting
// with # are skipped. Words are separated by blanks; the name of `tap NAME`
// and the keyword of the host steps are the rest of the line.

#include <string>
#include <vector>

#include "ScriptStep.h"

namespace VunaSim {

class ScriptParser {
public:
    // False with a message (without the line number) for a line that is no step.
    static bool ParseLine(const std::string& line, ScriptStep& step, std::string& error);
    // The steps of a whole script; false with "line N: message" at the first bad line.
    static bool Parse(const std::string& script, std::vector<ScriptStep>& steps, std::string& error);
    // Every step the parser knows, by its first word ("tap"), or its first
    // two for the host's ("host checkin"); the help lists each.
    static std::vector<std::string> StepNames();
    // True for a line that holds no step (blank or a comment).
    static bool IsSkipped(const std::string& line);

    ScriptParser() = delete;
};

}  // namespace VunaSim
