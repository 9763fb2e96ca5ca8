#pragma once

#include <string>

namespace javalaunch {

// The three builds the Java tool knows; the tool receives the digit as its last argument.
enum class BuildType { SimulatorDebug, TargetDebug, TargetRelease };

// "1", "2" or "3".
const char* BuildTypeDigit(BuildType type);

// The line the summary shows for the build, e.g. "Project type : Simulator-Debug".
const char* BuildTypeSummaryLine(BuildType type);

}  // namespace javalaunch
