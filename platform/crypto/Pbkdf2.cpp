#include "crypto/Pbkdf2.h"

#include <openssl/evp.h>

#include <stdexcept>

std::string Pbkdf2::hmacSha256(std::string_view password, std::string_view salt, int iterations,
                               std::size_t length) {
  std::string out(length, '\0');
  if (length == 0) return out;
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}
