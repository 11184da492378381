/*
 * Turns certificate bytes into "sha256//" public-key pin text, and builds a policy from a
 * certificate file. The certificate is parsed as DER first and then as PEM. The pin hashes the
 * key's DER encoding. Any failure yields no pin rather than an error.
 */
#include "HTTPSecurityPolicy.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "crypto/Base64.h"
#include "crypto/Digest.h"
#include "foundation/Log.h"
#include "foundation/NSFileManager.h"

std::optional<std::string> HTTPSecurityPolicy::publicKeyPinForCertificate(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  X509* cert = nullptr;
  {
    // d2i_X509 advances the pointer it is given, so a local copy is passed.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    cert = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()));
  }
  if (!cert) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())),
                                                  &BIO_free);
    if (bio) cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
  }
  if (!cert) return std::nullopt;
  std::unique_ptr<X509, decltype(&X509_free)> owned(cert, &X509_free);

  // The get0 key is borrowed from the certificate, so it is not freed here and is valid only while
  // owned lives.
  EVP_PKEY* key = X509_get0_pubkey(cert);
  if (!key) return std::nullopt;
  // Called with a null output, i2d_PUBKEY only measures the encoding. The second call writes into
  // der.
  int length = i2d_PUBKEY(key, nullptr);
  if (length <= 0) return std::nullopt;
  std::vector<unsigned char> der(static_cast<std::size_t>(length));
  unsigned char* out = der.data();
  i2d_PUBKEY(key, &out);

  const std::string_view derBytes(reinterpret_cast<const char*>(der.data()), der.size());
  return "sha256//" + Base64::encode(Digest::sha256(derBytes));
}

HTTPSecurityPolicy HTTPSecurityPolicy::policyPinningCertificateAtPath(const std::optional<std::string>& path) {
  HTTPSecurityPolicy policy;
  if (!path) return policy;
  auto bytes = NSFileManager::defaultManager().contentsAtPath(*path);
  if (!bytes) return policy;
  policy.pinnedPublicKey = publicKeyPinForCertificate(*bytes);
  // Only unreadable contents are logged; a missing file returned the default policy silently
  // above.
  if (!policy.pinnedPublicKey) NSLog("certificate not readable, no key pinned: " + *path);
  return policy;
}
