/*
 * Tests switch classification and the check of the launcher's own arguments. Only lowercase "-s"
 * (optionally followed by one more character), "-td" and "-tr" classify; any longer or other form
 * is rejected. ParseLauncherArguments accepts exactly a classifying switch followed by the project
 * argument.
 */
#include "ProjectSwitch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace javalaunch { namespace {

struct SwitchCase {
    std::string argument;
    std::optional<BuildType> expected;
};

TEST(ProjectSwitchTest, ClassifiesEverySwitchForm)
{
    // Because of the length limit, "-sdk" fails even though "-sd" passes, and "-t" alone has
    // nothing to pick a target build.
    const std::vector<SwitchCase> cases = {
        {"-s", BuildType::SimulatorDebug},
        {"-sx", BuildType::SimulatorDebug},  // a third character after s is ignored
        {"-sd", BuildType::SimulatorDebug},
        {"-td", BuildType::TargetDebug},
        {"-tr", BuildType::TargetRelease},
        {"-t", std::nullopt},
        {"-tx", std::nullopt},
        {"-h", std::nullopt},
        {"--help", std::nullopt},
        {"-sdk", std::nullopt},  // longer than three characters
        {"-tdx", std::nullopt},
        {"-", std::nullopt},
        {"-S", std::nullopt},
        {"-TD", std::nullopt},
        {"-tR", std::nullopt},
        {"-Td", std::nullopt},
        {"-x", std::nullopt},
        {"--", std::nullopt},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE("switch \"" + c.argument + "\"");
        EXPECT_EQ(ClassifyProjectSwitch(c.argument), c.expected);
    }
}

struct ArgumentsCase {
    std::vector<const char*> argv;
    bool valid;
};

TEST(ProjectSwitchTest, AcceptsExactlyASwitchAndAProject)
{
    // The order matters: a project before the switch fails, as does a switch without "-" or with a
    // wrong count of arguments.
    const std::vector<ArgumentsCase> cases = {
        {{"javalaunch"}, false},
        {{"javalaunch", "-s"}, false},
        {{"javalaunch", "-s", "demo", "extra"}, false},
        {{"javalaunch", "s", "demo"}, false},  // the switch must begin with "-"
        {{"javalaunch", "demo", "-s"}, false},
        {{"javalaunch", "-h", "demo"}, false},
        {{"javalaunch", "-s", "demo"}, true},
        {{"javalaunch", "-tr", "C:\\work\\demo"}, true},
    };
    for (const ArgumentsCase& c : cases) {
        std::string joined;
        for (const char* a : c.argv)
            joined += std::string(a) + " ";
        SCOPED_TRACE("argv: " + joined);
        const std::optional<LauncherArguments> parsed =
            ParseLauncherArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(parsed.has_value(), c.valid);
    }
}

TEST(ProjectSwitchTest, KeepsTheProjectArgumentUnchanged)
{
    const char* argv[] = {"javalaunch", "-td", "dev\\my proj"};
    const std::optional<LauncherArguments> parsed = ParseLauncherArguments(3, argv);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->buildType, BuildType::TargetDebug);
    // The project argument is passed on verbatim, neither resolved nor trimmed, spaces included.
    EXPECT_EQ(parsed->projectArgument, "dev\\my proj");
}

}}  // namespace javalaunch
