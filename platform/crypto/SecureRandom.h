#pragma once
// Cryptographically strong random bytes (OpenSSL's generator).
#include <string>

class SecureRandom {
 public:
  static std::string bytes(std::size_t n);
  // n random bytes as 2n lower-case hex digits.
  static std::string hexToken(std::size_t n);
  // A uniform integer in [low, high].
  static long long uniform(long long low, long long high);
};
