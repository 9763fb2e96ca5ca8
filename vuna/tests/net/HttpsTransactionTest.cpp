/*
 * Runs HTTPS transactions against a local TLS test server whose certificate is made fresh for each
 * test. The fixture owns the server's TLS context and the session, and TearDown releases them in a
 * fixed order. Each test first sets the device network settings (an extra trusted certificate and
 * whether the peer is verified), then starts the server and opens a session. It then drives the
 * loop until the recording listener reports the transaction finished. The cases cover which
 * certificates let the exchange happen, reuse of a kept TLS connection, and https sent to a plain
 * server.
 */
#include "vuna/net/HttpTransaction.h"

#include <memory>
#include <string>

#include <boost/asio/ssl/context.hpp>
#include <gtest/gtest.h>

#include "HttpTestSupport.h"
#include "TestCertificate.h"
#include "vuna/device/Network.h"

using namespace Osp::Net::Http;

namespace VunaTest { namespace {

class HttpsTransactionTest : public HttpClientTest {
protected:
    void TearDown() override
    {
        // The session goes before the base teardown. m_tls goes last because the server options
        // were given only its raw pointer.
        m_session.reset();
        HttpClientTest::TearDown();
        m_tls.reset();
    }

    // An https server whose certificate names altNames.
    TestHttpServer& StartTlsServer(const TestCertificate& cert)
    {
        // A new context replaces the previous one, so each loop case serves its own certificate.
        m_tls.reset(new boost::asio::ssl::context(boost::asio::ssl::context::tls_server));
        m_tls->use_certificate_chain(boost::asio::buffer(cert.certPem));
        // The key must be the one the certificate was made with, which TestCertificate::Create
        // returns alongside it.
        m_tls->use_private_key(boost::asio::buffer(cert.keyPem), boost::asio::ssl::context::pem);
        TestServerOptions options;
        options.tls = m_tls.get();
        return StartServer(options);
    }

    std::unique_ptr<boost::asio::ssl::context> m_tls;
    std::unique_ptr<HttpSession> m_session;
};

TEST_F(HttpsTransactionTest, CertificateDecidesWhetherTheExchangeHappens)
{
    // TRUSTED adds the self-signed certificate to the extra trusted PEM. UNTRUSTED leaves it out,
    // so its issuer is unknown. UNCHECKED turns verifyPeer off, so even a certificate for another
    // host is accepted.
    enum Trust { TRUSTED, UNTRUSTED, UNCHECKED };
    const struct {
        const char* name;
        const char* altNames;
        const char* host;
        Trust trust;
        bool completes;
    } cases[] = {
        {"trusted, by address", "DNS:localhost,IP:127.0.0.1", "127.0.0.1", TRUSTED, true},
        {"trusted, by name", "DNS:localhost,IP:127.0.0.1", "localhost", TRUSTED, true},
        {"unknown issuer", "DNS:localhost,IP:127.0.0.1", "127.0.0.1", UNTRUSTED, false},
        {"another host's certificate", "DNS:other.example", "127.0.0.1", TRUSTED, false},
        {"another host's certificate, by name", "DNS:other.example", "localhost", TRUSTED, false},
        {"verification off", "DNS:other.example", "127.0.0.1", UNCHECKED, true},
    };
    for (const auto& c : cases) {
        const TestCertificate cert = TestCertificate::Create(c.altNames);
        ASSERT_FALSE(cert.certPem.empty());
        // Resetting first keeps one case's trust or verification setting from carrying into the
        // next.
        VunaDevice::Network::ResetSettings();
        VunaDevice::Network::Settings().extraTrustedCertPem = c.trust == TRUSTED ? cert.certPem : std::string();
        VunaDevice::Network::Settings().verifyPeer = c.trust != UNCHECKED;
        TestHttpServer& server = StartTlsServer(cert);
        server.SetHandler([](ServerConnection& connection, const ReceivedRequest&) {
            connection.Send(TestHttpServer::Response(200, "secret"));
        });
        // Session and request both use c.host, so the cases with the same certificate differ only
        // in matching by IP entry or by DNS entry.
        m_session = NewSession(server.Url("/", c.host));
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/s", c.host), listener);
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); })) << c.name;

        if (c.completes) {
            EXPECT_EQ(HttpEventKind::Completed, listener.LastKind()) << c.name;
            EXPECT_EQ("secret", listener.body) << c.name;
        } else {
            // A refused certificate shows as a Cert event followed by an abort with
            // E_SERVICE_NOT_ALLOWED, and the listener is handed the server's PEM. No request is
            // recorded, so "secret" never left the server.
            EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Cert, HttpEventKind::Aborted}), listener.Kinds())
                << c.name;
            EXPECT_EQ(E_SERVICE_NOT_ALLOWED, listener.AbortResult()) << c.name;
            EXPECT_EQ(cert.certPem, listener.certPem) << c.name;
            EXPECT_TRUE(server.GetRequests().empty()) << c.name;
        }
        // The transaction is dropped before the session it was submitted on.
        transaction.reset();
        m_session.reset();
    }
}

TEST_F(HttpsTransactionTest, KeptTlsConnectionCarriesTheNextRequest)
{
    const TestCertificate cert = TestCertificate::Create("IP:127.0.0.1");
    VunaDevice::Network::Settings().extraTrustedCertPem = cert.certPem;
    TestHttpServer& server = StartTlsServer(cert);
    m_session = NewSession(server.Url("/"));
    for (int i = 0; i < 2; ++i) {
        RecordingListener listener;
        std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, server.Url("/"), listener);
        ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); }));
        EXPECT_EQ("ok", listener.body);
    }
    // One accepted connection for two requests shows that the second request rode on the kept TLS
    // connection.
    EXPECT_EQ(1, server.GetAcceptedCount());
    EXPECT_EQ(2u, server.GetRequests().size());
}

TEST_F(HttpsTransactionTest, HttpsToAPlainServerFailsToRead)
{
    TestHttpServer& server = StartServer();
    // A TLS greeting never ends a head, so the server answers as it connects.
    server.SetAcceptHandler(
        [](ServerConnection& connection) { connection.Send(TestHttpServer::Response(400, "not tls")); });
    // The scheme is written by hand because the server is plain TCP.
    const std::string url = "https://127.0.0.1:" + std::to_string(server.GetPort()) + "/";
    m_session = NewSession(url);
    RecordingListener listener;
    std::unique_ptr<HttpTransaction> transaction = Submit(*m_session, url, listener);
    ASSERT_TRUE(RunUntil([&] { return listener.IsFinished(); }));
    // The client reads plain bytes where a TLS handshake reply should be, so it aborts with
    // E_READ_FAILED before any Cert event.
    EXPECT_EQ((std::vector<HttpEventKind>{HttpEventKind::Aborted}), listener.Kinds());
    EXPECT_EQ(E_READ_FAILED, listener.AbortResult());
}

}}  // namespace VunaTest
