#pragma once
// The components our own code is measured against, each used the way its
// documentation recommends: PNG decoding with libspng and with libpng, and
// Base64 decoding with OpenSSL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bench {

struct Pixels {
    std::unique_ptr<std::uint8_t[]> bytes;  // 4 per pixel, rows without padding
    int width = 0;
    int height = 0;
};

// libspng, into RGBA8 (its nearest format to ours); false when it fails.
bool DecodeWithSpng(const std::string& png, Pixels& out);
// libpng, into B,G,R,A bytes: 0xAARRGGBB words, the bitmap's own layout.
bool DecodeWithLibpng(const std::string& png, Pixels& out);

// OpenSSL's EVP_DecodeBlock of one line of Base64 into out (room for
// text.size() / 4 * 3 bytes); the byte count without padding, or -1.
int DecodeWithOpenSsl(const std::string& text, unsigned char* out);

}  // namespace bench
