#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ToolsText {

// Checks and escapes for text that came from a client: what is stored, echoed in XML or JSON,
// or written to the log must be UTF-8 without control characters.
class Utf8Text {
public:
    // Length of the well-formed UTF-8 sequence at text[i] (1 for ASCII), or 0 when it is not
    // one (overlong forms, surrogates and values above U+10FFFF included).
    static std::size_t SequenceLength(std::string_view text, std::size_t i);
    // Well-formed UTF-8 holding no C0 control character, DEL or C1 control character.
    static bool IsPrintable(std::string_view text);
    // The text with every byte that is not part of a printable UTF-8 character written as
    // \xNN (and the backslash itself doubled): safe for a terminal and one log line.
    static std::string Escaped(std::string_view text);

    Utf8Text() = delete;
};

}  // namespace ToolsText
