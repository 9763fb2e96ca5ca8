#pragma once
// Self-signed certificates made at test time, so that no key is stored in the
// repository and every run uses fresh ones.

#include <string>

namespace VunaTest {

struct TestCertificate {
    std::string certPem;
    std::string keyPem;

    // A P-256 certificate valid from an hour ago for a day, naming its
    // subjects in the subjectAltName form ("DNS:localhost,IP:127.0.0.1").
    // Empty texts when OpenSSL fails.
    static TestCertificate Create(const std::string& altNames);
};

}  // namespace VunaTest
