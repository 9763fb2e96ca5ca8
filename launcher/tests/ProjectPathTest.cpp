/*
 * Tests ResolveProjectPath and ProjectFileName. An argument starting with C or D in either case
 * followed by a colon is kept as given. Any other argument is joined to the current directory with
 * a backslash, even another drive or a UNC path, which gains three backslashes in a row. The
 * project file is ".vunaprj" inside the argument as given.
 */
#include "ProjectPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace javalaunch { namespace {

struct PathCase {
    std::string argument;
    std::string expected;
};

TEST(ProjectPathTest, OnlyDrivesCAndDAreAbsolute)
{
    const std::string currentDir = "D:\\src";
    const std::vector<PathCase> cases = {
        {"C:\\work\\demo", "C:\\work\\demo"},
        {"c:\\work\\demo", "c:\\work\\demo"},
        {"D:\\proj", "D:\\proj"},
        {"d:proj", "d:proj"},
        {"demo", "D:\\src\\demo"},
        {"dev\\proj", "D:\\src\\dev\\proj"},
        {"E:\\proj", "D:\\src\\E:\\proj"},
        {"e:\\proj", "D:\\src\\e:\\proj"},
        {"\\\\server\\share", "D:\\src\\\\\\server\\share"},
        {"C", "D:\\src\\C"},
        {"my project", "D:\\src\\my project"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE("argument \"" + c.argument + "\"");
        EXPECT_EQ(ResolveProjectPath(c.argument, currentDir), c.expected);
    }
}

TEST(ProjectPathTest, ProjectFileLiesInTheProjectArgument)
{
    EXPECT_EQ(ProjectFileName("demo"), "demo\\.vunaprj");
    EXPECT_EQ(ProjectFileName("C:\\work\\my demo"), "C:\\work\\my demo\\.vunaprj");
}

}}  // namespace javalaunch
