/*
 * Encodes bytes as standard padded Base64, turning each three-byte group into four alphabet
 * characters and padding a final one or two bytes.
 */
#include "Base64.h"

namespace adserver {

std::string Base64::Encode(std::string_view bytes)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Packs three bytes big-endian into 24 bits; each 6-bit slice, taken from the top down,
        // indexes the alphabet.
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        encoded.push_back(ALPHABET[(group >> 18) & 0x3F]);
        encoded.push_back(ALPHABET[(group >> 12) & 0x3F]);
        encoded.push_back(ALPHABET[(group >> 6) & 0x3F]);
        encoded.push_back(ALPHABET[group & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        encoded.push_back(ALPHABET[(group >> 18) & 0x3F]);
        encoded.push_back(ALPHABET[(group >> 12) & 0x3F]);
        // One leftover byte yields two characters and "==", two leftover bytes yield three and
        // "=": for example the single byte "M" gives "TQ==".
        encoded.push_back(rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=');
        encoded.push_back('=');
    }
    return encoded;
}

}  // namespace adserver
