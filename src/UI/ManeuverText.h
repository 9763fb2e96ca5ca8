#pragma once
// The text of the maneuver list: each maneuver's instruction wrapped into
// lines of at most a given number of characters, its length and unit on a
// line of their own, a blank line after each maneuver; and the height the
// text needs, counted in steps of one line.

#include <cstddef>
#include <string>
#include <vector>

#include "vuna/base/ArrayList.h"
#include "vuna/base/String.h"

namespace Tavro {

// Instructions longer than this are cut, so that one maneuver cannot fill the
// list (a route answer may hold an instruction of any length).
const std::size_t MAX_INSTRUCTION_CHARS = 300;

// The instruction as the list shows it: at most MAX_INSTRUCTION_CHARS
// characters, a longer one cut and ended with an ellipsis.
std::u16string BoundManeuverInstruction(const std::u16string& instruction);

// The lines of one instruction, at most charsPerLine characters each (1 or
// more). Lines are built from whole words (words are parted by single
// spaces) while the next word still fits and another space follows it; a
// first word longer than a line is cut at charsPerLine characters.
std::vector<std::u16string> WrapManeuverInstruction(const std::u16string& instruction, int charsPerLine);

struct ManeuverText {
    Osp::Base::String text;
    int height = 0;
};

// The list's text for a route's segments (RouteSegment objects) with their
// "text/plain" instructions. The height starts at startHeight and grows by
// lineStep per line of an instruction and by four steps per maneuver. False
// when the list holds something that is not a segment (text and height are
// then left unfinished).
bool BuildManeuverText(const Osp::Base::Collection::IList& segments, const Osp::Base::String& lengthUnit,
                       int charsPerLine, int startHeight, int lineStep, ManeuverText& out);

}  // namespace Tavro
