#pragma once
// Password-based key derivation (PBKDF2) with HMAC-SHA-256.
#include <string>
#include <string_view>

class Pbkdf2 {
 public:
  // Raw derived bytes of `length` bytes.
  static std::string hmacSha256(std::string_view password, std::string_view salt, int iterations,
                                std::size_t length);
};
