/*
 * Tests AppInfo's name, version and resource directory, and how it maps platform paths to file
 * paths. Values come either from VunaDevice::Apps::Install or from the VUNA_APP_RES_DIR
 * environment variable. The fixture clears that variable before each test and restores the
 * machine's own value afterwards. TearDown calls Install with empty values so that later tests
 * start from the defaults.
 */
#include "vuna/app/AppInfo.h"
#include "vuna/device/Apps.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using Osp::App::AppInfo;
using Osp::Base::String;

namespace {

// Every test starts from the defaults, with VUNA_APP_RES_DIR as the machine
// had it, and leaves them so.
class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("VUNA_APP_RES_DIR");
        m_hadDir = dir != nullptr;
        m_dir = m_hadDir ? dir : "";
        // The variable is unset so that each test sees the built-in "./Res" default unless it sets
        // the variable itself.
        unsetenv("VUNA_APP_RES_DIR");
    }
    void TearDown() override
    {
        // Installing empty values puts the defaults back for the next test.
        VunaDevice::Apps::Install(String(), String(), std::string());
        if (m_hadDir) {
            setenv("VUNA_APP_RES_DIR", m_dir.c_str(), 1);
        } else {
            unsetenv("VUNA_APP_RES_DIR");
        }
    }

    bool m_hadDir = false;
    std::string m_dir;
};

// Meaningful only while nothing in this process has called Set.
TEST_F(AppInfoTest, NameAndVersionAreEmptyUntilSet)
{
    EXPECT_TRUE(AppInfo::GetName().IsEmpty());
    EXPECT_TRUE(AppInfo::GetVersion().IsEmpty());
}

TEST_F(AppInfoTest, KeepsWhatTheHostSet)
{
    VunaDevice::Apps::Install(L"CityGuide", L"1.2.0", "/opt/cityguide/Res");
    EXPECT_EQ(String(L"CityGuide"), AppInfo::GetName());
    EXPECT_EQ(String(L"1.2.0"), AppInfo::GetVersion());
    EXPECT_EQ("/opt/cityguide/Res", AppInfo::GetResourceDir());
}

TEST_F(AppInfoTest, DefaultResourceDirComesFromTheEnvironment)
{
    // With no install and no environment variable, the resource directory is "./Res".
    EXPECT_EQ("./Res", AppInfo::GetResourceDir());

    setenv("VUNA_APP_RES_DIR", "/srv/app/resources", 1);
    EXPECT_EQ("/srv/app/resources", AppInfo::GetResourceDir());
    EXPECT_EQ("/srv/app/resources/banner.png", AppInfo::ToFilePath(L"/Res/banner.png"));

    // A directory set through Install wins over the environment variable.
    VunaDevice::Apps::Install(L"CityGuide", L"1.2.0", "/opt/cityguide/Res");
    EXPECT_EQ("/opt/cityguide/Res", AppInfo::GetResourceDir());
}

struct PathCase {
    const char* resourceDir;
    const wchar_t* platformPath;
    std::string expected;
};

TEST_F(AppInfoTest, ResPathsNameFilesInTheResourceDir)
{
    // Only paths that start with "/Res/" are moved into the resource directory. "/Res" alone,
    // "/Resources/...", relative paths and other roots pass through unchanged. A trailing slash on
    // the directory is not doubled, an empty directory falls back to "./Res", non-ASCII characters
    // come out as UTF-8, and an empty path stays empty.
    const PathCase cases[] = {
        {"/opt/app/Res", L"/Res/banner.png", "/opt/app/Res/banner.png"},
        {"/opt/app/Res", L"/Res/pins/red.png", "/opt/app/Res/pins/red.png"},
        {"/opt/app/Res/", L"/Res/banner.png", "/opt/app/Res/banner.png"},
        {"/opt/app/Res", L"/Res/caf\u00e9.png", "/opt/app/Res/caf\xc3\xa9.png"},
        {"", L"/Res/banner.png", "./Res/banner.png"},
        {"/opt/app/Res", L"/Home/notes.txt", "/Home/notes.txt"},
        {"/opt/app/Res", L"/Resources/banner.png", "/Resources/banner.png"},
        {"/opt/app/Res", L"/Res", "/Res"},
        {"/opt/app/Res", L"Res/banner.png", "Res/banner.png"},
        {"/opt/app/Res", L"", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.platformPath)) + " in " + c.resourceDir);
        VunaDevice::Apps::Install(L"CityGuide", L"1.2.0", c.resourceDir);
        EXPECT_EQ(c.expected, AppInfo::ToFilePath(c.platformPath));
        EXPECT_EQ(E_SUCCESS, GetLastResult());
    }
}

TEST_F(AppInfoTest, APathThatIsNotValidTextNamesNoFile)
{
    // 0xD800 is a lone high surrogate, so the text is not valid UTF-16 and cannot be turned into a
    // file path.
    const char16_t unpaired[] = {u'/', u'R', u'e', u's', u'/', 0xD800, u'x', 0};
    EXPECT_EQ("", AppInfo::ToFilePath(String(unpaired)));
    EXPECT_EQ(E_INVALID_ENCODING, GetLastResult());
}

}  // namespace
