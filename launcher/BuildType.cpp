/*
 * Maps each build type to the digit passed last to the Java tool and to the summary's label line.
 */
#include "BuildType.h"

namespace javalaunch {

const char* BuildTypeDigit(BuildType type)
{
    switch (type) {
    case BuildType::SimulatorDebug:
        return "1";
    case BuildType::TargetDebug:
        return "2";
    case BuildType::TargetRelease:
        return "3";
    }
    // Reached only by a value cast from outside the three enumerators.
    return "";
}

const char* BuildTypeSummaryLine(BuildType type)
{
    switch (type) {
    case BuildType::SimulatorDebug:
        return "Project type : Simulator-Debug";
    case BuildType::TargetDebug:
        return "Project type : Target-Debug";
    // Release builds are packaged, not run, hence the different wording.
    case BuildType::TargetRelease:
        return "Packaging type : Target-Release";
    }
    return "";
}

}  // namespace javalaunch
