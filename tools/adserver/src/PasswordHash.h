#pragma once

#include <string>

namespace adserver {

// Account passwords as stored: "pbkdf2-sha256$ITERATIONS$SALT$KEY" (salt and key in
// hexadecimal), PBKDF2-HMAC-SHA256 from OpenSSL with a random salt per password, slow enough
// that a copied database file does not give its passwords away cheaply.
class PasswordHash {
public:
    static constexpr int ITERATIONS = 20000;

    // Throws std::runtime_error when OpenSSL has no random bytes to give.
    static std::string Make(const std::string& password);
    // Whether password is the one stored; constant time in where the keys differ.
    static bool Verify(const std::string& stored, const std::string& password);
    // Whether stored is a hash this class made (a database from before holds clear text).
    static bool IsHash(const std::string& stored);

    PasswordHash() = delete;
};

}  // namespace adserver
