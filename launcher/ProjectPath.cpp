/*
 * Resolves the project argument against the current directory and names the project file inside
 * the given directory.
 */
#include "ProjectPath.h"

namespace javalaunch {

namespace {

bool HasAbsoluteDrive(const std::string& argument)
{
    if (argument.size() < 2 || argument[1] != ':') {
        return false;
    }
    const char drive = argument[0];
    return drive == 'C' || drive == 'D' || drive == 'c' || drive == 'd';
}

}  // namespace

std::string ResolveProjectPath(const std::string& argument, const std::string& currentDir)
{
    if (HasAbsoluteDrive(argument)) {
        return argument;
    }
    // E.g. "proj" with currentDir "C:\work" gives "C:\work\proj"; "\proj" yields a doubled
    // backslash.
    return currentDir + "\\" + argument;
}

std::string ProjectFileName(const std::string& projectArgument)
{
    return projectArgument + "\\.vunaprj";
}

}  // namespace javalaunch
