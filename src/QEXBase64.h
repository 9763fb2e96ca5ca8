#pragma once
// Standard Base64 (RFC 4648 alphabet) decoding of the picture data in rich
// ads. Padding is optional. Blanks, tabs and line breaks, as wrapped Base64
// carries them, are skipped. Decoding stops at the first "=" or at any other
// character outside the alphabet and returns what was decoded before it, so
// text that is not Base64 yields a few stray bytes (or none) that no picture
// decoder accepts, never a crash.

#include <cstddef>
#include <string>

namespace Tavro {

class QEXBase64 {
public:
    // The decoded bytes, held in a std::string.
    static std::string base64_decode(const std::string& encoded);
    // The same for text held elsewhere (a value inside a parsed answer), so
    // that it need not be copied into a std::string first.
    static std::string base64_decode(const char* encoded, std::size_t length);

    // The ways of decoding. Every one gives the same bytes for every text;
    // they differ only in speed. Automatic is the fastest the processor runs.
    enum class Kernel { Automatic, Scalar, Avx2 };
    static bool IsAvailable(Kernel kernel);
    // Decodes with the given kernel; one that is not available decodes with
    // Automatic.
    static std::string DecodeWith(Kernel kernel, const char* encoded, std::size_t length);

    QEXBase64() = delete;
};

}  // namespace Tavro
