#pragma once
// Digests and HMACs of text as lower-case hexadecimal. The plain digests read the text's UTF-8
// bytes up to the first zero byte, as a C string would; the HMACs take every byte.
#include <cstddef>
#include <string>

class NSString_Hash {
 public:
  static std::string md5String(const std::string& text);
  static std::string sha1String(const std::string& text);
  static std::string sha256String(const std::string& text);
  static std::string sha512String(const std::string& text);
  static std::string hmacSHA1StringWithKey(const std::string& text, const std::string& key);
  static std::string hmacSHA256StringWithKey(const std::string& text, const std::string& key);
  static std::string hmacSHA512StringWithKey(const std::string& text, const std::string& key);
  // Lower-case hex of `length` bytes; "" for a length below 1.
  static std::string stringFromBytes(const unsigned char* bytes, long length);
};
