// Where a program of the device finds the app's resource folder, and what it
// says when the library's files are not there.
#include "AppFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SimRun.h"

namespace VunaSim { namespace {

// The resource folder is the program's own path plus ".res" unless VUNA_APP_RES_DIR is set. The
// variable is cleared before and after the checks, so the other tests never see it.
TEST(AppFilesTest, TheResourceFolderIsBesideTheProgramUnlessTheEnvironmentNamesOne)
{
    const std::string program = AppFiles::ExecutablePath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ("vuna_sim_tests", AppFiles::ProgramName("fallback"));
    unsetenv("VUNA_APP_RES_DIR");
    EXPECT_EQ(program + ".res", AppFiles::ResourceFolder());
    setenv("VUNA_APP_RES_DIR", "/somewhere/Res", 1);
    EXPECT_EQ("/somewhere/Res", AppFiles::ResourceFolder());
    unsetenv("VUNA_APP_RES_DIR");
}

TEST(AppFilesTest, ChoicesOnTheCommandLineComeFirstThenWhatTheBuildNamed)
{
    // Nothing is installed beside the test program.
    EXPECT_EQ("/chosen/tavro-adserver", AppFiles::AdServer("/chosen/tavro-adserver", "/built/tavro-adserver"));
    // An empty command-line choice falls back to the path the build named; a non-empty one wins.
    EXPECT_EQ("/built/tavro-adserver", AppFiles::AdServer("", "/built/tavro-adserver"));
    EXPECT_EQ("/chosen/web", AppFiles::WebFolder("/chosen/web", "/built/web"));
    EXPECT_EQ("/built/web", AppFiles::WebFolder("", "/built/web"));
}

TEST(AppFilesTest, MissingLibraryFilesAreNamedWithWhereTheLibraryLooks)
{
    // The sample app's folder has all of them.
    EXPECT_TRUE(AppFiles::MissingLibraryFiles(TAVRO_SAMPLE_RES_DIR).empty());
    // An empty list of missing files gives an empty description.
    EXPECT_EQ("", AppFiles::DescribeMissing(TAVRO_SAMPLE_RES_DIR, {}));

    SimRun folder;
    const std::string res = folder.Folder() + "/app.res";
    // A full copy of the sample folder with two files removed gives a folder that lacks exactly
    // those two.
    std::filesystem::copy(TAVRO_SAMPLE_RES_DIR, res, std::filesystem::copy_options::recursive);
    std::filesystem::remove(res + "/ItsMe.png");
    std::filesystem::remove(res + "/240x400/IDF_VOUCHER_FORM.xml");
    const std::vector<std::string> missing = AppFiles::MissingLibraryFiles(res);
    // The missing names are relative to the resource folder and come in this order.
    ASSERT_EQ((std::vector<std::string>{"240x400/IDF_VOUCHER_FORM.xml", "ItsMe.png"}), missing);
    const std::string told = AppFiles::DescribeMissing(res, missing);
    // The description opens with the folder and the count, then lists the names. It then says
    // where the library reads its screens (480x800/ and 240x400/) and its pictures (the folder
    // itself), and that tavro_add_app copies them there.
    EXPECT_EQ(0u, told.find("the app's resource folder " + res + " lacks 2 of the library's ")) << told;
    EXPECT_NE(std::string::npos, told.find(" files: 240x400/IDF_VOUCHER_FORM.xml ItsMe.png. The library reads its "
                                           "screens from " +
                                           res + "/480x800/ and " + res + "/240x400/ and its pictures from " + res +
                                           "/; tavro_add_app copies them there"))
        << told;

    // A folder that is not there is said so; a long list is cut short.
    const std::string nowhere = folder.Folder() + "/nowhere";
    const std::vector<std::string> all = AppFiles::MissingLibraryFiles(nowhere);
    // In a folder that does not exist, every library file is missing; there are more than eight,
    // so the cut-short branch is reached.
    ASSERT_GT(all.size(), 8u);
    EXPECT_EQ(0u, AppFiles::DescribeMissing(nowhere, all)
                      .find("the app's resource folder " + nowhere + " does not exist. The library reads"));
    std::filesystem::create_directory(nowhere);
    // With the folder present, the list is cut after eight names and ends with the rest counted:
    // for 12 missing files it ends " and 4 more.".
    EXPECT_NE(std::string::npos,
              AppFiles::DescribeMissing(nowhere, all).find(" and " + std::to_string(all.size() - 8) + " more."));
}

}}  // namespace VunaSim
