/*
 * Computes one-shot message digests and HMACs through OpenSSL. Each public method only picks the
 * algorithm and hands off to one of two helpers. Both helpers write into a buffer of the largest
 * digest size, copy as many bytes as the library reports into a string, and throw
 * std::runtime_error when the library reports failure.
 */
#include "crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace {

std::string digest(const EVP_MD* md, std::string_view data) {
  // EVP_MAX_MD_SIZE covers every algorithm, so SHA-512's 64 bytes fit; len then gives the actual
  // size, such as 16 for MD5.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A null engine selects OpenSSL's default implementation.
  if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // An empty key is legal for HMAC; pass a valid pointer all the same.
  static const unsigned char kEmpty = 0;
  const void* keyPtr = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
  // HMAC returns a null pointer on failure rather than a status code.
  if (!HMAC(md, keyPtr, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len)) {
    throw std::runtime_error("hmac failed");
  }
  return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace

// Each result is raw bytes: 16 for md5, 20 for sha1, 32 for sha256 and 64 for sha512.
std::string Digest::md5(std::string_view data) { return digest(EVP_md5(), data); }
std::string Digest::sha1(std::string_view data) { return digest(EVP_sha1(), data); }
std::string Digest::sha256(std::string_view data) { return digest(EVP_sha256(), data); }
std::string Digest::sha512(std::string_view data) { return digest(EVP_sha512(), data); }

std::string Digest::hmacSha1(std::string_view key, std::string_view data) {
  return hmac(EVP_sha1(), key, data);
}
std::string Digest::hmacSha256(std::string_view key, std::string_view data) {
  return hmac(EVP_sha256(), key, data);
}
std::string Digest::hmacSha512(std::string_view key, std::string_view data) {
  return hmac(EVP_sha512(), key, data);
}
