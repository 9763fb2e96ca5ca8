// The maneuver list's text: how instructions wrap into lines, and the text
// and height a route's maneuvers make.

#include "UI/ManeuverText.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuna/base/ArrayList.h"
#include "vuna/locations/services/RouteSegment.h"

namespace {

using Osp::Locations::Services::RouteSegment;

std::u16string U16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::vector<std::string> Wrap(const std::string& instruction, int charsPerLine)
{
    std::vector<std::string> lines;
    for (const std::u16string& line : Tavro::WrapManeuverInstruction(U16(instruction), charsPerLine)) {
        lines.push_back(std::string(line.begin(), line.end()));
    }
    return lines;
}

TEST(ManeuverTextTest, InstructionsWrapAtWholeWordsOrAtTheLineLength)
{
    struct Case {
        const char* instruction;
        int charsPerLine;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Turn left onto Main Street", 22, {"Turn left onto Main", "Street"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", 22, {"ABCDEFGHIJKLMNOPQRSTUV", "WXYZabcd"}},
        // Exactly a line, spaces and all.
        {"Turn left onto Main St", 22, {"Turn left onto Main St"}},
        {"Arrive", 22, {"Arrive"}},
        {"", 22, {""}},
        {"Head north on Broad Street to City Hall", 22, {"Head north on Broad", "Street to City Hall"}},
        // A first word longer than a line is cut.
        {"Continue onto Schuylkill-Expressway-Interstate-76 west",
         22,
         {"Continue onto", "Schuylkill-Expressway-", "Interstate-76 west"}},
        // Two spaces make an empty word: one more space in the line.
        {"Turn  left onto the long avenue", 22, {"Turn  left onto the", "long avenue"}},
        {"Turn right onto Chestnut Street and keep going for a while",
         45,
         {"Turn right onto Chestnut Street and keep", "going for a while"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(c.lines, Wrap(c.instruction, c.charsPerLine));
    }
}

class ManeuverListTextTest : public ::testing::Test {
protected:
    void Add(const char* instruction, double length)
    {
        auto* pSegment = new RouteSegment();
        if (instruction != nullptr) {
            pSegment->SetInstructionItem(L"text/plain", instruction);
        }
        pSegment->SetLength(length);
        m_segments.Add(pSegment);
    }
    void TearDown() override { m_segments.RemoveAll(true); }

    Osp::Base::Collection::ArrayList m_segments;
};

// Each maneuver: its lines, its length and unit after a space, a blank line;
// the height grows by one step per line and four per maneuver.
TEST_F(ManeuverListTextTest, EachManeuverIsItsLinesItsLengthAndABlankLine)
{
    Add("Head north on Broad Street", 55);
    Add("Turn left onto Main Street", 120.5);
    Tavro::ManeuverText out;
    ASSERT_TRUE(Tavro::BuildManeuverText(m_segments, L"m", 22, 70, 10, out));
    EXPECT_EQ(U16("Head north on Broad\nStreet\n 55 m\n\nTurn left onto Main\nStreet\n 120.5 m\n\n"),
              out.text.ToU16String());
    EXPECT_EQ(70 + 2 * 10 + 4 * 10 + 2 * 10 + 4 * 10, out.height);

    Tavro::ManeuverText wide;
    ASSERT_TRUE(Tavro::BuildManeuverText(m_segments, L"m", 45, 140, 20, wide));
    EXPECT_EQ(140 + 10 * 20, wide.height);
}

// A maneuver without a plain-text instruction is a blank line and four
// steps; something that is not a maneuver ends the text.
TEST_F(ManeuverListTextTest, MissingInstructionsAndForeignEntries)
{
    Add(nullptr, 10);
    Add("Arrive", 0);
    Tavro::ManeuverText out;
    ASSERT_TRUE(Tavro::BuildManeuverText(m_segments, L"km", 22, 70, 10, out));
    EXPECT_EQ(U16("\n\nArrive\n 0 km\n\n"), out.text.ToU16String());
    EXPECT_EQ(70 + 4 * 10 + 10 + 4 * 10, out.height);

    m_segments.Add(new Osp::Base::Collection::ArrayList());
    EXPECT_FALSE(Tavro::BuildManeuverText(m_segments, L"km", 22, 70, 10, out));
}

}  // namespace
