/*
 * Makes a self-signed P-256 certificate and its private key with OpenSSL and returns both as PEM
 * text. Every OpenSSL object is held in an Owned pointer whose Free deleter picks the matching
 * free call by overload, so each early return releases them. Create fills in the certificate
 * fields, adds subjectAltName and basic constraints through AddExtension, and signs. ToPem then
 * writes each object out through a memory BIO. A failure before signing leaves both texts empty.
 */
#include "TestCertificate.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace VunaTest {

namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

template <typename T>
using Owned = std::unique_ptr<T, Free>;

template <typename Write>
std::string ToPem(Write write)
{
    // write must return 1 on success, as the PEM_write_bio functions do. Any other value yields an
    // empty string.
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        return std::string();
    }
    char* data = nullptr;
    // data points into the BIO's own buffer, so it is copied into the string before bio is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, since it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

}  // namespace

TestCertificate TestCertificate::Create(const std::string& altNames)
{
    TestCertificate made;
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Owned<X509> cert(X509_new());
    if (!key || !cert) {
        return made;
    }
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The certificate is valid from an hour back to a day ahead of now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vuna test server"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_subject_alt_name, altNames.c_str()) ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        return made;
    }
    made.certPem = ToPem([&cert](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    // The key is written without a cipher, so the PEM is unencrypted.
    made.keyPem = ToPem(
        [&key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return made;
}

}  // namespace VunaTest
