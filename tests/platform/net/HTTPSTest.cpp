// https against a loopback TLS server with certificates made here: peer and host verification are
// always on, and a pinned public key narrows trust further.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>

#include "LoopbackServer.h"
#include "support/TestEnv.h"
#include "net/HTTPClient.h"

namespace {
// Owns the generated key and certificate and frees both when it is destroyed. pem holds its own
// copy of the certificate in PEM text, so it stays valid after the memory BIO it was read from is
// freed.
struct Identity {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem;
  ~Identity() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A self-signed certificate whose subject-alternative name is `san` ("IP:127.0.0.1", "DNS:x").
std::unique_ptr<Identity> makeIdentity(const char* san) {
  auto id = std::make_unique<Identity>();
  id->key = EVP_EC_gen("P-256");
  id->cert = X509_new();
  // X.509 versions are stored zero-based, so 2 here means a version 3 certificate, the version
  // that can carry the extensions added below.
  X509_set_version(id->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(id->cert), 1);
  // The certificate is valid from one hour before it is made until 24 hours after, so it is
  // already valid when the handshake checks it.
  X509_gmtime_adj(X509_getm_notBefore(id->cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(id->cert), 24 * 3600);
  X509_set_pubkey(id->cert, id->key);
  X509_NAME* name = X509_get_subject_name(id->cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("kp test"), -1, -1, 0);
  // The issuer name is the subject name, which makes the certificate self-signed. It is both the
  // server's identity and the trust anchor the tests write out with trust().
  X509_set_issuer_name(id->cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject, so extension values that refer to the
  // issuer resolve against the certificate itself.
  X509V3_set_ctx(&ctx, id->cert, id->cert, nullptr, nullptr, 0);
  // The subject-alternative name is what host verification compares with the URL's host. The
  // critical CA:TRUE constraint marks the certificate as an authority, the role it plays when a
  // trusted file lists it as its own issuer.
  for (auto [nid, text] : {std::pair{NID_subject_alt_name, san}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, text);
    // X509_add_ext stores its own copy of the extension, so the one built here is freed on each
    // pass of the loop.
    X509_add_ext(id->cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes after every field and extension is set, because any change made after signing
  // would no longer match the signature.
  X509_sign(id->cert, id->key, EVP_sha256());
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, id->cert);
  char* data = nullptr;
  // BIO_get_mem_data returns a pointer into the BIO's buffer, which is not NUL-terminated. The
  // returned length bounds the copy, and the copy must happen before BIO_free releases that
  // buffer.
  long len = BIO_get_mem_data(bio, &data);
  id->pem.assign(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return id;
}

class HTTPSTest : public KpTest {
 protected:
  void serve(const Identity& id) {
    // Sets up TLS with this identity's certificate and key. get() reads server->port(), so each
    // test calls serve before get.
    tls = std::make_unique<httplib::SSLServer>(id.cert, id.key);
    server = std::make_unique<LoopbackServer>(tls.get());
    server->get("/json", LoopbackServer::reply(200, "application/json", R"({"ok":true})"));
    server->start();
  }
  // Writes the certificate's PEM to a named file in the test data directory and returns the path,
  // which a policy takes as its trusted file or pinned certificate.
  std::string trust(const Identity& id, const std::string& name) {
    std::string path = dataDir->file(name);
    std::ofstream(path) << id.pem;
    return path;
  }
  // Runs one GET against the loopback server with a fresh client under the given policy. It
  // returns the error when the request fails, or nullopt when it succeeds.
  std::optional<HTTPError> get(const HTTPSecurityPolicy& policy) {
    auto client = HTTPClient::client();
    client->securityPolicy = policy;
    bool done = false;
    std::optional<HTTPError> error;
    client->GET("https://127.0.0.1:" + std::to_string(server->port()) + "/json", nullptr,
                [&](const HTTPResponse&, const Value&) { done = true; },
                [&](const HTTPError& e) {
                  error = e;
                  done = true;
                });
    // Both callbacks capture done and error by reference. Those locals stay valid because runUntil
    // does not return until one of the callbacks has set done.
    runUntil([&] { return done; });
    return error;
  }
  std::unique_ptr<httplib::SSLServer> tls;
  std::unique_ptr<LoopbackServer> server;
};

// The default policy does not know the self-made certificate, so the request fails with a
// certificate error. The same server, with its certificate listed as trusted, succeeds.
TEST_F(HTTPSTest, OnlyATrustedCertificateForTheHostIsAccepted) {
  auto good = makeIdentity("IP:127.0.0.1");
  serve(*good);
  HTTPSecurityPolicy trusted;
  trusted.trustedCertificatesFile = trust(*good, "good.pem");

  auto untrusted = get(HTTPSecurityPolicy::defaultPolicy());
  ASSERT_TRUE(untrusted.has_value());
  EXPECT_TRUE(untrusted->isCertificateFailure()) << untrusted->description();
  EXPECT_FALSE(get(trusted).has_value());
}

TEST_F(HTTPSTest, AHostNameMismatchIsRefusedEvenWhenTheCertificateIsTrusted) {
  auto other = makeIdentity("DNS:other.test");
  serve(*other);
  HTTPSecurityPolicy trusted;
  trusted.trustedCertificatesFile = trust(*other, "other.pem");
  auto error = get(trusted);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->isCertificateFailure()) << error->description();
}

TEST_F(HTTPSTest, APinnedKeyMustMatchTheServers) {
  auto good = makeIdentity("IP:127.0.0.1");
  auto stranger = makeIdentity("IP:127.0.0.1");
  serve(*good);
  HTTPSecurityPolicy pinned = HTTPSecurityPolicy::policyPinningCertificateAtPath(trust(*good, "good.pem"));
  ASSERT_TRUE(pinned.pinnedPublicKey.has_value());
  // The pin alone is not enough: the good certificate is also listed as trusted, so chain and host
  // checks pass and only the pin decides the outcome.
  pinned.trustedCertificatesFile = trust(*good, "ca.pem");
  EXPECT_FALSE(get(pinned).has_value());

  HTTPSecurityPolicy wrong = HTTPSecurityPolicy::policyPinningCertificateAtPath(trust(*stranger, "stranger.pem"));
  // wrong reuses the same trusted file as pinned, so its failure comes from the mismatched pinned
  // key alone.
  wrong.trustedCertificatesFile = pinned.trustedCertificatesFile;
  auto error = get(wrong);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->isCertificateFailure()) << error->description();
}

// Three inputs give no pinned key and no exception: no path at all, a path to a file that is not
// there, and a file whose contents are not a certificate.
TEST(HTTPSecurityPolicyTest, AMissingOrUnreadableCertificatePinsNothing) {
  TempDir dir;
  std::ofstream(dir.file("junk.cer")) << "not a certificate";
  EXPECT_FALSE(HTTPSecurityPolicy::policyPinningCertificateAtPath(std::nullopt).pinnedPublicKey);
  EXPECT_FALSE(HTTPSecurityPolicy::policyPinningCertificateAtPath(dir.file("absent.cer")).pinnedPublicKey);
  EXPECT_FALSE(HTTPSecurityPolicy::policyPinningCertificateAtPath(dir.file("junk.cer")).pinnedPublicKey);
}
}  // namespace
