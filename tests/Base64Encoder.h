/*
 * Encodes each full group of three bytes as four characters from the standard alphabet, then one
 * or two leftover bytes as two or three characters, and adds "=" padding up to a multiple of four
 * only when pad is set. An empty input gives an empty string.
 */
#pragma once
// A plain reference Base64 encoder for the tests, written separately from
// the library's decoder: the server side of an answer's pictures.

#include <string>

namespace TavroTest {

inline std::string Base64Encode(const std::string& bytes, bool pad = true)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The three bytes form one 24-bit value, cut into four 6-bit indices; "Man" is 0x4D616E,
        // giving indices 19, 22, 5 and 46, which encode as "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One leftover byte fills the first index and the top 2 bits of the second, whose low 4 bits
    // are zero; "M" gives "TQ", then "==".
    if (bytes.size() - i == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += pad ? "==" : "";
    } else if (bytes.size() - i == 2) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += pad ? "=" : "";
    }
    return out;
}

}  // namespace TavroTest
