#pragma once
// MD5 of text as lower-case hex, and percent-encoding for a URL query.
#include <string>

class NSString_MD5 {
 public:
  static std::string MD5(const std::string& text);
  // Keeps letters, digits and the query's permitted punctuation (!$&'()*+,-./:;=?@_~), encodes
  // every other byte as %XX.
  static std::string URLEncode(const std::string& text);
};
