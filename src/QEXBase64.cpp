#include "QEXBase64.h"

#include <array>
#include <cstdint>
#include <new>

namespace Tavro {

namespace {

// Decode table entries: 0..63 the sextet of an alphabet character, SKIP for
// whitespace, STOP for padding and everything else. Both markers have a bit
// of 0xC0 set, so one OR over four entries tells whether a quad is clean.
constexpr std::uint8_t SKIP = 0x40;
constexpr std::uint8_t STOP = 0x80;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = STOP;
    }
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    for (const char blank : {' ', '\t', '\r', '\n', '\f', '\v'}) {
        table[static_cast<unsigned char>(blank)] = SKIP;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> DECODE_TABLE = MakeDecodeTable();

}  // namespace

std::string QEXBase64::base64_decode(const std::string& encoded)
{
    std::string decoded;
    try {
        decoded.resize(encoded.size() / 4 * 3 + 3);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    const unsigned char* in = reinterpret_cast<const unsigned char*>(encoded.data());
    const unsigned char* const end = in + encoded.size();
    char* out = &decoded[0];

    std::uint32_t bits = 0;  // sextets of the quad being assembled
    int sextets = 0;
    while (in < end) {
        if (sextets == 0) {
            // Clean quads, the bulk of any picture, go four characters at a time.
            while (end - in >= 4) {
                const std::uint32_t a = DECODE_TABLE[in[0]];
                const std::uint32_t b = DECODE_TABLE[in[1]];
                const std::uint32_t c = DECODE_TABLE[in[2]];
                const std::uint32_t d = DECODE_TABLE[in[3]];
                if ((a | b | c | d) & 0xC0) {
                    break;
                }
                const std::uint32_t triple = (a << 18) | (b << 12) | (c << 6) | d;
                *out++ = static_cast<char>(triple >> 16);
                *out++ = static_cast<char>(triple >> 8);
                *out++ = static_cast<char>(triple);
                in += 4;
            }
            if (in == end) {
                break;
            }
        }
        const std::uint8_t sextet = DECODE_TABLE[*in++];
        if (sextet == SKIP) {
            continue;
        }
        if (sextet == STOP) {
            break;
        }
        bits = (bits << 6) | sextet;
        if (++sextets == 4) {
            *out++ = static_cast<char>(bits >> 16);
            *out++ = static_cast<char>(bits >> 8);
            *out++ = static_cast<char>(bits);
            bits = 0;
            sextets = 0;
        }
    }
    // A trailing pair or triple of sextets carries one or two whole bytes; a
    // lone sextet carries none.
    if (sextets == 2) {
        *out++ = static_cast<char>(bits >> 4);
    } else if (sextets == 3) {
        *out++ = static_cast<char>(bits >> 10);
        *out++ = static_cast<char>(bits >> 2);
    }
    decoded.resize(static_cast<std::string::size_type>(out - decoded.data()));
    return decoded;
}

}  // namespace Tavro
