#include "UI/ManeuverText.h"

#include <algorithm>

#include "vuna/base/Integer.h"
#include "vuna/locations/services/RouteSegment.h"

namespace Tavro {

namespace {

// Height steps after each maneuver: its length's line and the blank line,
// with room to breathe.
const int STEPS_PER_MANEUVER = 4;

}  // namespace

std::u16string BoundManeuverInstruction(const std::u16string& instruction)
{
    if (instruction.size() <= MAX_INSTRUCTION_CHARS) {
        return instruction;
    }
    std::size_t kept = MAX_INSTRUCTION_CHARS - 1;
    // Never half a character: a surrogate pair stays whole or goes.
    if (instruction[kept - 1] >= 0xD800 && instruction[kept - 1] <= 0xDBFF) {
        --kept;
    }
    return instruction.substr(0, kept) + u'\u2026';
}

std::vector<std::u16string> WrapManeuverInstruction(const std::u16string& instruction, int charsPerLine)
{
    const std::size_t most = charsPerLine > 0 ? static_cast<std::size_t>(charsPerLine) : 1;
    const std::size_t size = instruction.size();
    // The first space among the room + 1 characters from from, else npos. A
    // space further on could only end a word too long for the line; looking
    // no further keeps the wrap linear in the text's length.
    const auto findSpace = [&](std::size_t from, std::size_t room) {
        const std::size_t end = std::min(size, from + room + 1);
        for (std::size_t i = from; i < end; ++i) {
            if (instruction[i] == u' ') {
                return i;
            }
        }
        return std::u16string::npos;
    };
    std::vector<std::u16string> lines;
    std::size_t rest = 0;  // where the text not yet in a line starts
    while (size - rest > most) {
        std::size_t space = findSpace(rest, most);
        if (space == std::u16string::npos) {
            lines.push_back(instruction.substr(rest, most));
            rest += most;
            continue;
        }
        // Whole words while they fit; the last word (no space after it) is
        // left for a line of its own.
        std::u16string line;
        while (space != std::u16string::npos) {
            const std::size_t word = space - rest;
            const std::size_t candidate = line.empty() ? word : line.size() + 1 + word;
            if (candidate > most) {
                break;
            }
            if (!line.empty()) {
                line += u' ';
            }
            line.append(instruction, rest, word);
            rest = space + 1;
            if (line.empty()) {
                space = findSpace(rest, most);
            } else if (line.size() < most) {
                space = findSpace(rest, most - line.size() - 1);  // room 0: only an empty word fits
            } else {
                break;  // the line is full
            }
        }
        lines.push_back(line);
    }
    lines.push_back(instruction.substr(rest));
    return lines;
}

bool BuildManeuverText(const Osp::Base::Collection::IList& segments, const Osp::Base::String& lengthUnit,
                       int charsPerLine, int startHeight, int lineStep, ManeuverText& out)
{
    static const Osp::Base::String PLAIN_TEXT(L"text/plain");
    std::u16string text;
    int height = startHeight;
    for (int i = 0; i < segments.GetCount(); ++i) {
        const auto* pSegment = dynamic_cast<const Osp::Locations::Services::RouteSegment*>(segments.GetAt(i));
        if (pSegment == nullptr) {
            return false;
        }
        const Osp::Base::String* pInstruction = pSegment->GetInstructionItem(PLAIN_TEXT);
        if (pInstruction != nullptr) {
            const std::u16string instruction = BoundManeuverInstruction(pInstruction->ToU16String());
            for (const std::u16string& line : WrapManeuverInstruction(instruction, charsPerLine)) {
                text += line;
                text += u'\n';
                height += lineStep;
            }
            text += u' ';
            text += Osp::Base::Float::ToString(static_cast<float>(pSegment->GetLength())).ToU16String();
            text += u' ';
            text += lengthUnit.ToU16String();
        }
        text += u"\n\n";
        height += STEPS_PER_MANEUVER * lineStep;
    }
    out.text = Osp::Base::String(text);
    out.height = height;
    return true;
}

}  // namespace Tavro
