#pragma once

#include <optional>
#include <string>

#include "BuildType.h"

namespace javalaunch {

// Classifies a switch that begins with "-": "-s" (anything may follow the s),
// "-td" or "-tr". Lower case only; anything longer than three characters and
// every other form is rejected with std::nullopt.
std::optional<BuildType> ClassifyProjectSwitch(const std::string& argument);

// The launcher's own arguments, as main validates them.
struct LauncherArguments {
    BuildType buildType;
    std::string projectArgument;
};

// argv[0] is the launcher's name. Exactly two arguments must follow: a switch
// that begins with "-" and classifies, and the project directory.
std::optional<LauncherArguments> ParseLauncherArguments(int argc, const char* const* argv);

}  // namespace javalaunch
