/*
 * Draws random bytes from OpenSSL and builds hex tokens and unbiased integers in a range from
 * them.
 */
#include "crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "crypto/Hex.h"

std::string SecureRandom::bytes(std::size_t n) {
  std::string out(n, '\0');
  // RAND_bytes takes an int count and returns 1 on success; a count of zero skips the call.
  if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) {
    throw std::runtime_error("random generator failed");
  }
  return out;
}

std::string SecureRandom::hexToken(std::size_t n) { return Hex::lower(bytes(n)); }

long long SecureRandom::uniform(long long low, long long high) {
  if (high <= low) return low;
  const unsigned long long span = static_cast<unsigned long long>(high - low) + 1;
  // Rejection sampling keeps the result unbiased.
  const unsigned long long limit = ~0ULL - (~0ULL % span);
  unsigned long long r = 0;
  do {
    std::string b = bytes(sizeof r);
    r = 0;
    // Builds the integer big-endian from the eight bytes.
    for (unsigned char c : b) r = (r << 8) | c;
  } while (r >= limit);
  return low + static_cast<long long>(r % span);
}
