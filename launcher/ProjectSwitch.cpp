/*
 * Checks the two launcher arguments: a dash switch selecting the build type, then the project
 * argument, kept as given.
 */
#include "ProjectSwitch.h"

namespace javalaunch {

std::optional<BuildType> ClassifyProjectSwitch(const std::string& argument)
{
    // Only length 2 or 3 passes: "-s", "-sx", "-td", "-tr"; "-t" alone gets modifier '\0' and is
    // rejected.
    if (argument.size() > 3 || argument.size() < 2) {
        return std::nullopt;
    }
    const char letter = argument[1];
    const char modifier = argument.size() == 3 ? argument[2] : '\0';
    if (letter == 's') {
        // A third character after the s has always been tolerated ("-sx").
        return BuildType::SimulatorDebug;
    }
    if (letter == 't' && modifier == 'd') {
        return BuildType::TargetDebug;
    }
    if (letter == 't' && modifier == 'r') {
        return BuildType::TargetRelease;
    }
    return std::nullopt;
}

std::optional<LauncherArguments> ParseLauncherArguments(int argc, const char* const* argv)
{
    // ClassifyProjectSwitch ignores the first character, so the dash is checked here.
    if (argc != 3 || argv[1] == nullptr || argv[2] == nullptr || argv[1][0] != '-') {
        return std::nullopt;
    }
    const std::optional<BuildType> type = ClassifyProjectSwitch(argv[1]);
    if (!type) {
        return std::nullopt;
    }
    return LauncherArguments{*type, argv[2]};
}

}  // namespace javalaunch
