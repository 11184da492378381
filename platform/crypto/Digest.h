#pragma once
// Message digests and HMACs over byte strings. Results are the raw digest bytes; use Hex for text.
#include <string>
#include <string_view>

class Digest {
 public:
  static std::string md5(std::string_view data);
  static std::string sha1(std::string_view data);
  static std::string sha256(std::string_view data);
  static std::string sha512(std::string_view data);

  static std::string hmacSha1(std::string_view key, std::string_view data);
  static std::string hmacSha256(std::string_view key, std::string_view data);
  static std::string hmacSha512(std::string_view key, std::string_view data);
};
