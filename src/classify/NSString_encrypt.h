#pragma once
// Text cipher: single DES in CBC mode, PKCS#7 padding, the first eight key bytes serving as key
// and as initialisation vector; the cipher bytes travel as Base64 text.
#include <optional>
#include <string>

class NSString_encrypt {
 public:
  // type 0: `content` enciphered, as Base64. type 1: `content` read as Base64 and deciphered, as
  // UTF-8 text. nullopt for bad Base64, bad padding, bytes that are no UTF-8, or another type.
  // A key shorter than eight bytes is filled up with zero bytes.
  static std::optional<std::string> encryptWithContent(const std::string& content, int type, const std::string& key);
};
