/*
 * Tests how the SDK path is found in project file text. The text is split into words at blanks,
 * each word is cut to 99 characters and tried with SdkPathFromWord, and the last word that
 * qualifies gives the result. A qualifying word yields the text after its first ">" up to the last
 * "<" after it, or to the end when there is none. ReadSdkPathFromFile applies the same rule to a
 * file on disk.
 */
#include "ProjectFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace javalaunch { namespace {

std::string SdkPathOf(const std::string& text)
{
    std::istringstream in(text);
    return ReadSdkPath(in);
}

struct TextCase {
    std::string name;
    std::string text;
    std::string expected;
};

TEST(ProjectFileTest, AppliesTheWordRule)
{
    // A word qualifies only when lowercase "sdk" starts past index 0. "mysdk" has no brackets and
    // so comes back whole, while a lone "</sdk>" qualifies but yields nothing and overrides an
    // earlier path.
    const std::vector<TextCase> cases = {
        {"element without blanks", "<sdk>C:\\SDK</sdk>", "C:\\SDK"},
        {"versioned path", "<sdk>C:\\SDK\\1.0</sdk>", "C:\\SDK\\1.0"},
        {"inside a document", "<project>\n\t<name>demo</name>\r\n\t<sdk>C:\\SDK</sdk>\r\n</project>\r\n", "C:\\SDK"},
        {"word beginning with sdk", "sdk=C:\\Other <sdk>C:\\SDK</sdk> sdkpath>C:\\Wrong", "C:\\SDK"},
        {"only words beginning with sdk", "sdk>C:\\A sdk", ""},
        {"last qualifying word wins", "<sdk>C:\\A</sdk> <sdk>C:\\B</sdk> <name>x</name>", "C:\\B"},
        {"lone closing tag empties the path", "<sdk>C:\\A</sdk> </sdk>", ""},
        {"blanks inside the element", "<sdk> C:\\SDK </sdk>", ""},
        {"upper case does not match", "<SDK>C:\\SDK</SDK>", ""},
        {"no angle brackets", "mysdk", "mysdk"},
        {"text from the first > to the last <", "a>b<sdk", "b"},
        {"last < before the first >", "x<sdk>y", "y"},
        {"other tags around", "<a><sdk>C:\\S</sdk></a>", "<sdk>C:\\S</sdk>"},
        {"empty text", "", ""},
        {"blank text", " \t\r\n ", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SdkPathOf(c.text), c.expected);
    }
}

TEST(ProjectFileTest, SdkMustStartBetweenIndexOneAndNinetyNine)
{
    EXPECT_FALSE(SdkPathFromWord("sdk>C:\\A").has_value());
    // Here "sdk" starts at index 99, the last accepted position; 100 leading characters push it
    // out of range.
    EXPECT_EQ(SdkPathFromWord(std::string(99, 'a') + "sdk"), std::string(99, 'a') + "sdk");
    EXPECT_FALSE(SdkPathFromWord(std::string(100, 'a') + "sdk").has_value());
    EXPECT_FALSE(SdkPathFromWord("C:\\SDK").has_value());
}

TEST(ProjectFileTest, LongWordsAreCutToTheirFirstNinetyNineCharacters)
{
    // For example, "<sdk>" plus 145 p's is cut to 99 characters, so 94 p's remain. With 97 a's
    // only "sd" survives the cut, so no "sdk" is found.
    const std::vector<TextCase> cases = {
        {"exactly 99 characters are kept whole", "<sdk>" + std::string(88, 'p') + "</sdk>", std::string(88, 'p')},
        {"the path is cut with its word", "<sdk>" + std::string(145, 'p'), std::string(94, 'p')},
        {"sdk wholly inside the kept part", std::string(96, 'a') + "sdk", std::string(96, 'a') + "sdk"},
        {"sdk cut in half is not found", std::string(97, 'a') + "sdk", ""},
        {"the cut-off tail is not a word of its own", "<sdk>C:\\A</sdk> " + std::string(99, 'a') + "<sdk>C:\\Z</sdk>",
         "C:\\A"},
        {"words after a very long one still count", std::string(100000, 'a') + " <sdk>C:\\B</sdk>", "C:\\B"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SdkPathOf(c.text), c.expected);
    }
}

class ProjectFileOnDiskTest : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path_.c_str()); }

    std::string WriteProjectFile(const std::string& text)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Named after the current test so that tests never share a file. Written in binary so the
        // text reaches the file byte for byte.
        path_ = ::testing::TempDir() + "javalaunch_" + info->name() + ".vunaprj";
        std::ofstream(path_, std::ios::binary) << text;
        return path_;
    }

    std::string path_;
};

TEST_F(ProjectFileOnDiskTest, ReadsTheSdkPathFromTheFile)
{
    // The path with a blank splits into words. The later D: element still wins because it is the
    // last qualifying word.
    const std::string file =
        WriteProjectFile("<project>\n  <sdk>C:\\Vuna SDK</sdk>\n  <sdk>D:\\SDK\\2.1</sdk>\n</project>\n");
    EXPECT_EQ(ReadSdkPathFromFile(file), "D:\\SDK\\2.1");
}

TEST_F(ProjectFileOnDiskTest, AMissingFileGivesAnEmptyPath)
{
    const std::string file = WriteProjectFile("<sdk>C:\\SDK</sdk>");
    ASSERT_EQ(ReadSdkPathFromFile(file), "C:\\SDK");
    // Removing the file mid-test shows that a missing file yields an empty path rather than a
    // failure.
    std::remove(file.c_str());
    EXPECT_EQ(ReadSdkPathFromFile(file), "");
}

}}  // namespace javalaunch
