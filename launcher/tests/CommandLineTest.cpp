/*
 * Tests the pure helpers behind the tool's command line: the jar path taken from the launcher's
 * module path, the quoting of single arguments, the composed command line and the summary text.
 * Quoting is checked two ways: against exact expected strings, and by splitting a composed line
 * with SplitLikeTheCRuntime and comparing the pieces with what went in. The kBuildTypes table is
 * shared by the command-line and summary tests, so each build type's digit and summary label are
 * stated only once.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace javalaunch { namespace {

// Splits a command line the way the C runtime builds argv (the rules
// CommandLineToArgvW documents), so quoting can be checked by what the tool
// would actually receive.
std::vector<std::string> SplitLikeTheCRuntime(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    for (;;) {
        // Blanks between arguments are skipped here, so trailing blanks never yield an empty final
        // argument.
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == n)
            break;
        std::string arg;
        bool inQuotes = false;
        while (i < n) {
            // Each pass counts a run of backslashes first, because their meaning depends on
            // whether a quote follows them.
            std::size_t backslashes = 0;
            while (i < n && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && line[i] == '"') {
                // Before a quote, every two backslashes give one. For example, three backslashes
                // then a quote give one backslash (3 / 2) and, since 3 is odd, a literal quote.
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (inQuotes && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    inQuotes = !inQuotes;
                }
                ++i;
                continue;
            }
            // Backslashes not followed by a quote are kept as they are.
            arg.append(backslashes, '\\');
            if (i == n || (!inQuotes && (line[i] == ' ' || line[i] == '\t')))
                break;
            arg += line[i++];
        }
        // Pushed even when empty, so an argument written as a bare pair of quotes comes back as an
        // empty string.
        args.push_back(arg);
    }
    return args;
}

TEST(CommandLineTest, JarLiesBesideTheLauncher)
{
    // Everything from the last "." onward is replaced by "jar", wherever that dot lies. A path
    // with no dot, including the empty one, yields just "jar".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\tools\\javalaunch.exe", "C:\\tools\\javalaunch.jar"},
        {"C:\\tools\\java.launch.exe", "C:\\tools\\java.launch.jar"},
        {"C:\\Program Files\\Vuna\\javalaunch.exe", "C:\\Program Files\\Vuna\\javalaunch.jar"},
        {"C:\\my.tools\\javalaunch", "C:\\my.jar"},  // the last "." may lie in a folder name
        {"C:\\tools\\javalaunch", "jar"},
        {"", "jar"},
    };
    for (const auto& [modulePath, jar] : cases) {
        SCOPED_TRACE(modulePath);
        EXPECT_EQ(JarPathFromModulePath(modulePath), jar);
    }
}

TEST(CommandLineTest, QuotesOnlyArgumentsWithBlanksOrQuotes)
{
    // Only a blank, a tab or a quote causes wrapping, so the empty string stays unquoted.
    // Backslashes are doubled only where a quote follows them, as with a trailing backslash before
    // the closing quote or "a\"b", which becomes a\\\"b inside the quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\work\\demo", "C:\\work\\demo"},
        {"C:\\work\\demo\\", "C:\\work\\demo\\"},
        {"", ""},
        {"C:\\my work\\demo", "\"C:\\my work\\demo\""},
        {"a\tb", "\"a\tb\""},
        {"C:\\my work\\", "\"C:\\my work\\\\\""},
        {"C:\\my work\\\\", "\"C:\\my work\\\\\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"\"", "\"\\\"\""},
    };
    for (const auto& [argument, quoted] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(QuoteCommandLineArgument(argument), quoted);
    }
}

TEST(CommandLineTest, QuotedArgumentsComeBackWhole)
{
    const std::vector<std::string> arguments = {
        "C:\\my work\\demo",
        "C:\\my work\\",
        "C:\\my work\\\\",
        "tab\there",
        "say \"hi\"",
        "a\\\"b",
        "\\\\server\\my share\\",
        " leading and trailing ",
        "\"\"",
        "x\\\\\"y z",
    };
    for (const std::string& argument : arguments) {
        SCOPED_TRACE(argument);
        // The argument sits between two neighbours, so a stray quote or backslash would show up as
        // merged or shifted arguments.
        const std::string line = "tool " + QuoteCommandLineArgument(argument) + " next";
        EXPECT_EQ(SplitLikeTheCRuntime(line), (std::vector<std::string>{"tool", argument, "next"}));
    }
}

struct CommandLineCase {
    BuildType type;
    std::string digit;
    std::string summaryLine;
};

// The digit is the last argument the tool receives. Target-Release is labelled "Packaging type"
// where the debug types say "Project type".
const std::vector<CommandLineCase> kBuildTypes = {
    {BuildType::SimulatorDebug, "1", "Project type : Simulator-Debug"},
    {BuildType::TargetDebug, "2", "Project type : Target-Debug"},
    {BuildType::TargetRelease, "3", "Packaging type : Target-Release"},
};

TEST(CommandLineTest, ComposesTheToolCommandLineForEachBuildType)
{
    for (const CommandLineCase& c : kBuildTypes) {
        SCOPED_TRACE(c.summaryLine);
        // Parts are joined by single spaces, and none is quoted here because none holds a blank.
        EXPECT_EQ(ComposeCommandLine("C:\\SDK", "C:\\tools\\javalaunch.jar", "C:\\work\\demo", c.type),
                  "C:\\SDK\\IDE\\jre\\bin\\java -jar C:\\tools\\javalaunch.jar C:\\work\\demo " + c.digit);
    }
}

TEST(CommandLineTest, EmptySdkPathAndJarWithoutFolder)
{
    // An empty SDK path leaves the java path starting at "\IDE", and a jar with no folder is
    // passed as it is.
    EXPECT_EQ(ComposeCommandLine("", "jar", "D:\\src\\demo", BuildType::TargetRelease),
              "\\IDE\\jre\\bin\\java -jar jar D:\\src\\demo 3");
}

TEST(CommandLineTest, PathsWithSpacesReachTheToolAsOneArgumentEach)
{
    const std::string line = ComposeCommandLine("C:\\Vuna SDK", "C:\\Program Files\\Vuna\\javalaunch.jar",
                                                "C:\\my work\\demo", BuildType::SimulatorDebug);
    // Each path with a space is quoted on its own; "-jar" and the digit never are.
    EXPECT_EQ(line, "\"C:\\Vuna SDK\\IDE\\jre\\bin\\java\" -jar \"C:\\Program Files\\Vuna\\javalaunch.jar\" "
                    "\"C:\\my work\\demo\" 1");
    EXPECT_EQ(SplitLikeTheCRuntime(line),
              (std::vector<std::string>{"C:\\Vuna SDK\\IDE\\jre\\bin\\java", "-jar",
                                        "C:\\Program Files\\Vuna\\javalaunch.jar", "C:\\my work\\demo", "1"}));
}

TEST(CommandLineTest, SummaryShowsTheProjectArgumentAndTheBuildType)
{
    for (const CommandLineCase& c : kBuildTypes) {
        SCOPED_TRACE(c.summaryLine);
        // The summary starts with a newline, gives one line per field, and shows the project
        // argument verbatim, unquoted even with spaces.
        EXPECT_EQ(ComposeSummary("demo", c.type), "\nProject path : demo\n" + c.summaryLine + "\n");
    }
    EXPECT_EQ(ComposeSummary("C:\\my work\\demo", BuildType::TargetDebug),
              "\nProject path : C:\\my work\\demo\nProject type : Target-Debug\n");
}

}}  // namespace javalaunch
