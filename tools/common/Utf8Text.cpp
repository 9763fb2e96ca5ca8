/*
 * Validates and escapes UTF-8. SequenceLength checks the lead byte, the presence and form of the
 * continuation bytes, and then the decoded value. IsPrintable and Escaped both walk the text one
 * accepted sequence at a time and test each decoded value against C0, DEL and C1.
 */
#include "Utf8Text.h"

#include <cstdio>

namespace ToolsText {
namespace {

// Decoded value of a sequence SequenceLength accepted.
unsigned Decode(std::string_view text, std::size_t i, std::size_t length)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (length == 1) {
        return lead;
    }
    // Keeps the lead's payload bits, then shifts in six bits per continuation: C3 A9 gives 0x03 <<
    // 6 | 0x29 = 0xE9.
    unsigned value = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < length; ++k) {
        value = value << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return value;
}

bool IsControl(unsigned value)
{
    return value < 0x20 || (value >= 0x7F && value < 0xA0);
}

}  // namespace

std::size_t Utf8Text::SequenceLength(std::string_view text, std::size_t i)
{
    // text[i] must exist, so i must be below text.size().
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned minimum = 0;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above exceed U+10FFFF,
    // so they fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned value = Decode(text, i, length);
    // The minimum catches overlong three- and four-byte forms, and the range test catches
    // surrogates: ED A0 80 decodes to 0xD800 and is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool Utf8Text::IsPrintable(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0 || IsControl(Decode(text, i, length))) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Utf8Text::Escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length != 0 && !IsControl(Decode(text, i, length))) {
            // The backslash is doubled so that a \xNN in the output always marks an escaped byte.
            if (text[i] == '\\') {
                out += '\\';
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // Only one byte is escaped before the next is re-examined. A rejected C2 85 therefore
        // gives \xC2, then its 0x85 fails alone as \x85.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
        out += escape;
        ++i;
    }
    return out;
}

}  // namespace ToolsText
