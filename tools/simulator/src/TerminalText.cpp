#include "TerminalText.h"

#include <cstdio>

namespace VunaSim {

namespace {

std::string Hex(const char* format, unsigned value)
{
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    return escaped;
}

bool IsContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at text[at] (shortest form,
// no surrogates, at most U+10FFFF), or 0.
std::size_t SequenceLength(const std::string& text, std::size_t at, unsigned& codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned minimum = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and leads from 0xF5 up
    // would pass U+10FFFF, so both fall to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next)) {
            return 0;
        }
        // For E2 82 AC, the lead gives 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C =
        // 0x20AC, which is at least 0x800, so the length is 3.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and UTF-16
    // surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string EscapeControls(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        // DEL (0x7F) is left out of this range and is escaped as \x7f below.
        if (byte >= 0x20 && byte < 0x7F) {
            out += byte == '\\' ? "\\\\" : std::string(1, text[at]);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            out += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : Hex("\\x%02x", byte);
            ++at;
            continue;
        }
        unsigned codePoint = 0;
        const std::size_t length = SequenceLength(text, at, codePoint);
        // Only the lead byte is consumed, so a bad byte never swallows the valid text after it.
        if (length == 0) {
            out += Hex("\\x%02x", byte);
            ++at;
        } else if (codePoint < 0xA0) {
            out += Hex("\\u%04x", codePoint);
            at += length;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace VunaSim
