/*
 * Derives key bytes from a password and salt with nettle's PBKDF2 over HMAC-SHA-256, writing
 * straight into a string of the requested length.
 */
#include "crypto/Pbkdf2.h"

#include <nettle/pbkdf2.h>

#include <cstdint>
#include <stdexcept>

std::string Pbkdf2::hmacSha256(std::string_view password, std::string_view salt, int iterations,
                               std::size_t length) {
  std::string out(length, '\0');
  // A zero length returns before the iteration count is checked, so iterations 0 with length 0
  // does not throw.
  if (length == 0) return out;
  if (iterations < 1) throw std::invalid_argument("PBKDF2 needs at least one iteration");
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                     static_cast<unsigned>(iterations), salt.size(),
                     reinterpret_cast<const std::uint8_t*>(salt.data()), length,
                     reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}
