#pragma once

#include <string>

namespace javalaunch {

// Only the C: and D: drives (either case) count as absolute; every other
// argument, E:\proj included, is taken relative to currentDir.
std::string ResolveProjectPath(const std::string& argument, const std::string& currentDir);

// The IDE's project file inside the project directory given on the command line.
std::string ProjectFileName(const std::string& projectArgument);

}  // namespace javalaunch
