/*
 * Makes and checks stored password strings. Make draws a random salt, runs PBKDF2-HMAC-SHA256
 * through Derive at ITERATIONS rounds, and joins the prefix, the round count, the hex salt and the
 * hex key with '$'. Verify splits such a string at its '$' signs and reads the round count, salt
 * and key back with Unhex. It then derives again with the stored count, so strings made with
 * another ITERATIONS still verify. IsHash looks only at the prefix.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace adserver {
namespace {

const std::string PREFIX = "pbkdf2-sha256$";
constexpr std::size_t SALT_BYTES = 16;
constexpr std::size_t KEY_BYTES = 32;
// Upper bound on the round count Verify accepts from a stored string, so no stored value can make
// one check run arbitrarily long.
constexpr int MAX_ITERATIONS = 10000000;

// Writes two lowercase digits per byte, high nibble first: 0xA7 gives "a7".
std::string Hex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool Unhex(const std::string& text, std::vector<unsigned char>& bytes)
{
    if (text.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            // Only 0-9 and lowercase a-f count as digits, so uppercase or other text Hex would not
            // write is refused, not misread.
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) {
                return false;
            }
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& key)
{
    key.assign(KEY_BYTES, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(key.size()),
                             key.data()) == 1;
}

}  // namespace

std::string PasswordHash::Make(const std::string& password)
{
    std::vector<unsigned char> salt(SALT_BYTES);
    std::vector<unsigned char> key;
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Derive(password, salt, ITERATIONS, key)) {
        throw std::runtime_error("OpenSSL could not hash a password");
    }
    return PREFIX + std::to_string(ITERATIONS) + "$" + Hex(salt) + "$" + Hex(key);
}

bool PasswordHash::IsHash(const std::string& stored)
{
    return stored.compare(0, PREFIX.size(), PREFIX) == 0;
}

bool PasswordHash::Verify(const std::string& stored, const std::string& password)
{
    if (!IsHash(stored)) {
        return false;
    }
    const std::size_t first = PREFIX.size();
    const std::size_t second = stored.find('$', first);
    // The end of the round count and the end of the salt must both exist; with fewer than three
    // '$' signs there is nothing to split.
    const std::size_t third = second == std::string::npos ? std::string::npos : stored.find('$', second + 1);
    if (third == std::string::npos) {
        return false;
    }
    const std::string iterationText = stored.substr(first, second - first);
    // At most eight digits keeps std::stoi clear of int overflow; values above MAX_ITERATIONS are
    // still rejected below.
    if (iterationText.empty() || iterationText.size() > 8 ||
        iterationText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int iterations = std::stoi(iterationText);
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    std::vector<unsigned char> key;
    if (iterations < 1 || iterations > MAX_ITERATIONS || !Unhex(stored.substr(second + 1, third - second - 1), salt) ||
        !Unhex(stored.substr(third + 1), expected) || expected.size() != KEY_BYTES ||
        !Derive(password, salt, iterations, key)) {
        return false;
    }
    // CRYPTO_memcmp looks at all KEY_BYTES bytes wherever the first difference lies. expected was
    // checked to be KEY_BYTES long, and Derive sizes key to KEY_BYTES.
    return CRYPTO_memcmp(key.data(), expected.data(), KEY_BYTES) == 0;
}

}  // namespace adserver
