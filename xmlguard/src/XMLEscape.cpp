/*
 * Builds the escaped copy byte by byte, so UTF-8 sequences and zero bytes pass through unchanged,
 * since none of their bytes equal a markup character.
 */
#include "xmlguard/XMLEscape.h"

namespace xmlguard {

std::string EscapeText(const std::string& text, Apostrophe apostrophe)
{
    std::string escaped;
    // Reserving the input's size is enough for text with nothing to escape; each entity grows the
    // result further.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += apostrophe == Apostrophe::Escaped ? "&apos;" : "'";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace xmlguard
