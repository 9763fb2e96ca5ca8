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

// The plain word-by-word wrap, erasing from the front of the rest once per
// word: quadratic in the text's length, but obviously what the lines should
// be. The wrap proper must agree with it on any text.
std::vector<std::u16string> WrapWordByWord(std::u16string rest, std::size_t most)
{
    std::vector<std::u16string> lines;
    while (rest.size() > most) {
        std::size_t space = rest.find(u' ');
        if (space == std::u16string::npos || space > most) {
            lines.push_back(rest.substr(0, most));
            rest.erase(0, most);
            continue;
        }
        std::u16string line;
        while (space != std::u16string::npos) {
            if ((line.empty() ? space : line.size() + 1 + space) > most) {
                break;
            }
            line += (line.empty() ? u"" : u" ") + rest.substr(0, space);
            rest.erase(0, space + 1);
            space = rest.find(u' ');
        }
        lines.push_back(line);
    }
    lines.push_back(rest);
    return lines;
}

TEST(ManeuverTextTest, WrapAgreesWithTheWordByWordWrapOnAnyText)
{
    // Words of 0 to 11 letters (0: two spaces in a row), lines of 1 to 30.
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        const unsigned words = next(12);
        for (unsigned w = 0; w < words; ++w) {
            text += std::u16string(next(12), u'a' + static_cast<char16_t>(next(26)));
            if (w + 1 < words || next(4) == 0) {
                text += u' ';
            }
        }
        const int charsPerLine = 1 + static_cast<int>(next(30));
        SCOPED_TRACE(std::string(text.begin(), text.end()) + " / " + std::to_string(charsPerLine));
        ASSERT_EQ(WrapWordByWord(text, static_cast<std::size_t>(charsPerLine)),
                  Tavro::WrapManeuverInstruction(text, charsPerLine));
    }
}

// An instruction longer than the list shows is cut and ends with an
// ellipsis, never in the middle of a character made of two code units.
TEST(ManeuverTextTest, LongInstructionsAreCutWithAnEllipsis)
{
    const std::size_t most = Tavro::MAX_INSTRUCTION_CHARS;
    const std::u16string fits(most, u'a');
    EXPECT_EQ(fits, Tavro::BoundManeuverInstruction(fits));

    const std::u16string cut = Tavro::BoundManeuverInstruction(std::u16string(600 * 1000, u'a'));
    EXPECT_EQ(most, cut.size());
    EXPECT_EQ(std::u16string(most - 1, u'a') + u'\u2026', cut);

    // A pair (U+1F697) that would be split by the cut goes whole.
    std::u16string pair(most - 2, u'a');
    pair += u"\U0001F697 and on";
    EXPECT_EQ(std::u16string(most - 2, u'a') + u'\u2026', Tavro::BoundManeuverInstruction(pair));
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
