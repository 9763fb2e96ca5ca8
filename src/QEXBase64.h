#pragma once
// Standard Base64 (RFC 4648 alphabet) decoding of the picture data in rich
// ads. Padding is optional. Blanks, tabs and line breaks, as wrapped Base64
// carries them, are skipped. Decoding stops at the first "=" or at any other
// character outside the alphabet and returns what was decoded before it, so
// text that is not Base64 yields a few stray bytes (or none) that no picture
// decoder accepts, never a crash.

#include <string>

namespace Tavro {

class QEXBase64 {
public:
    // The decoded bytes, held in a std::string.
    static std::string base64_decode(const std::string& encoded);

    QEXBase64() = delete;
};

}  // namespace Tavro
