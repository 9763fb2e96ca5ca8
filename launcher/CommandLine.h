#pragma once

#include <string>

#include "BuildType.h"

namespace javalaunch {

// The Java archive beside the launcher: the module path up to and including
// its last ".", then "jar". A path without "." gives just "jar".
std::string JarPathFromModulePath(const std::string& modulePath);

// Quotes one argument so that CommandLineToArgvW and the C runtime's argv
// parser give it back as a single argument. Only an argument holding a space,
// a tab or a double quote is touched; any other comes back byte for byte.
std::string QuoteCommandLineArgument(const std::string& argument);

// The tool's command line:
//   <sdk>\IDE\jre\bin\java -jar <jar> <project path> <digit>
// The java program, the jar and the project path are quoted as needed so that
// a path with a space reaches the tool as one argument.
std::string ComposeCommandLine(const std::string& sdkPath, const std::string& jarPath, const std::string& projectPath,
                               BuildType type);

// The summary printed before and after the tool runs; it shows the project
// argument as given, not the resolved path.
std::string ComposeSummary(const std::string& projectArgument, BuildType type);

}  // namespace javalaunch
