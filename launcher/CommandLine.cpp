#include "CommandLine.h"

#include <cstddef>

namespace javalaunch {

std::string JarPathFromModulePath(const std::string& modulePath)
{
    const std::size_t dot = modulePath.rfind('.');
    const std::string stem = dot == std::string::npos ? std::string() : modulePath.substr(0, dot + 1);
    return stem + "jar";
}

std::string QuoteCommandLineArgument(const std::string& argument)
{
    if (argument.find_first_of(" \t\"") == std::string::npos) {
        return argument;
    }
    // Backslashes are literal unless they precede a double quote; there they
    // escape, so a run of them before a quote (or before the closing quote we
    // add) must be doubled.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string ComposeCommandLine(const std::string& sdkPath, const std::string& jarPath, const std::string& projectPath,
                               BuildType type)
{
    return QuoteCommandLineArgument(sdkPath + "\\IDE\\jre\\bin\\java") + " -jar " + QuoteCommandLineArgument(jarPath) +
           " " + QuoteCommandLineArgument(projectPath) + " " + BuildTypeDigit(type);
}

std::string ComposeSummary(const std::string& projectArgument, BuildType type)
{
    return "\nProject path : " + projectArgument + "\n" + BuildTypeSummaryLine(type) + "\n";
}

}  // namespace javalaunch
