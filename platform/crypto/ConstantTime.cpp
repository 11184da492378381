#include "crypto/ConstantTime.h"

#include <openssl/crypto.h>

bool ConstantTime::equals(std::string_view a, std::string_view b) {
  // The length is not secret here (digests of a fixed size); the contents are.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
