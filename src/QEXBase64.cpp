#include "QEXBase64.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRO_BASE64_AVX2 1
#endif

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

// A vector kernel stores whole registers: up to this many bytes past the
// last decoded byte may be written (and are cut off again).
constexpr std::size_t VECTOR_SLACK = 8;

// Decodes runs of clean characters, whole registers at a time, and stops
// before the first register that holds anything else. Advances in and out.
typedef void (*BlockDecoder)(const unsigned char*& in, const unsigned char* end, char*& out);

void NoBlocks(const unsigned char*&, const unsigned char*, char*&) {}

#ifdef TAVRO_BASE64_AVX2

// 32 characters to 24 bytes. A character is in the alphabet when the table
// entries of its low and high nibble share no bit; adding the entry of its
// high nibble (of the nibble below, for '/') turns it into its sextet.
__attribute__((target("avx2"))) void Avx2Blocks(const unsigned char*& in, const unsigned char* end, char*& out)
{
    const __m256i lowNibbleClass = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                                    0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                    0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highNibbleClass = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                                     0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                                     0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i shiftBySubclass = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                                     19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i pairWeights = _mm256_set1_epi32(0x01400140);  // a << 6 | b, c << 6 | d
    const __m256i quadWeights = _mm256_set1_epi32(0x00011000);  // ab << 12 | cd
    const __m256i byteOrder = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                                               10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i laneOrder = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    while (end - in >= 32) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        const __m256i low = _mm256_and_si256(text, nibble);
        // Bytes from 0x80 up have a high nibble whose class bit every low
        // nibble's class shares.
        const __m256i classes =
            _mm256_and_si256(_mm256_shuffle_epi8(lowNibbleClass, low), _mm256_shuffle_epi8(highNibbleClass, high));
        if (!_mm256_testz_si256(classes, classes)) {
            return;
        }
        const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        const __m256i sextets =
            _mm256_add_epi8(text, _mm256_shuffle_epi8(shiftBySubclass, _mm256_add_epi8(isSlash, high)));
        const __m256i pairs = _mm256_maddubs_epi16(sextets, pairWeights);
        const __m256i quads = _mm256_madd_epi16(pairs, quadWeights);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, byteOrder), laneOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
        in += 32;
        out += 24;
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

BlockDecoder BlocksFor(QEXBase64::Kernel kernel)
{
#ifdef TAVRO_BASE64_AVX2
    if (kernel != QEXBase64::Kernel::Scalar && HasAvx2()) {
        return Avx2Blocks;
    }
#else
    (void)kernel;
#endif
    return NoBlocks;
}

std::string Decode(const char* encoded, std::size_t length, BlockDecoder blocks)
{
    std::string decoded;
    try {
        decoded.resize(length / 4 * 3 + 3 + VECTOR_SLACK);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    const unsigned char* in = reinterpret_cast<const unsigned char*>(encoded);
    const unsigned char* const end = in + length;
    char* out = &decoded[0];

    std::uint32_t bits = 0;  // sextets of the quad being assembled
    int sextets = 0;
    while (in < end) {
        if (sextets == 0) {
            blocks(in, end, out);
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

}  // namespace

std::string QEXBase64::base64_decode(const std::string& encoded)
{
    return Decode(encoded.data(), encoded.size(), BlocksFor(Kernel::Automatic));
}

std::string QEXBase64::base64_decode(const char* encoded, std::size_t length)
{
    return Decode(encoded != nullptr ? encoded : "", encoded != nullptr ? length : 0, BlocksFor(Kernel::Automatic));
}

bool QEXBase64::IsAvailable(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Automatic:
    case Kernel::Scalar:
        return true;
    case Kernel::Avx2:
#ifdef TAVRO_BASE64_AVX2
        return HasAvx2();
#else
        return false;
#endif
    }
    return false;
}

std::string QEXBase64::DecodeWith(Kernel kernel, const char* encoded, std::size_t length)
{
    return Decode(encoded != nullptr ? encoded : "", encoded != nullptr ? length : 0, BlocksFor(kernel));
}

}  // namespace Tavro
