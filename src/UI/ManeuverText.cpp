#include "UI/ManeuverText.h"

#include "vuna/base/Integer.h"
#include "vuna/locations/services/RouteSegment.h"

namespace Tavro {

namespace {

// Height steps after each maneuver: its length's line and the blank line,
// with room to breathe.
const int STEPS_PER_MANEUVER = 4;

}  // namespace

std::vector<std::u16string> WrapManeuverInstruction(const std::u16string& instruction, int charsPerLine)
{
    const std::size_t most = charsPerLine > 0 ? static_cast<std::size_t>(charsPerLine) : 1;
    std::vector<std::u16string> lines;
    std::u16string rest = instruction;
    while (rest.size() > most) {
        std::size_t space = rest.find(u' ');
        if (space == std::u16string::npos || space > most) {
            lines.push_back(rest.substr(0, most));
            rest.erase(0, most);
            continue;
        }
        // Whole words while they fit; the last word (no space after it) is
        // left for a line of its own.
        std::u16string line;
        while (space != std::u16string::npos) {
            const std::size_t candidate = line.empty() ? space : line.size() + 1 + space;
            if (candidate > most) {
                break;
            }
            if (!line.empty()) {
                line += u' ';
            }
            line.append(rest, 0, space);
            rest.erase(0, space + 1);
            space = rest.find(u' ');
        }
        lines.push_back(line);
    }
    lines.push_back(rest);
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
            for (const std::u16string& line : WrapManeuverInstruction(pInstruction->ToU16String(), charsPerLine)) {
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
