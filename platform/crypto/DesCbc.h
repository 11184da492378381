#pragma once
// Single DES in CBC mode with PKCS#7 padding. Key and IV are 8 bytes each (parity bits ignored).
#include <optional>
#include <string>
#include <string_view>

class DesCbc {
 public:
  // Returns the cipher bytes: (plaintext length / 8 + 1) * 8 of them. A key or IV that is not
  // 8 bytes long gives an empty result.
  static std::string encrypt(std::string_view key8, std::string_view iv8, std::string_view plaintext);
  // nullopt when the input is not a whole number of blocks, the padding is wrong or the key/IV
  // size is wrong.
  static std::optional<std::string> decrypt(std::string_view key8, std::string_view iv8,
                                            std::string_view ciphertext);
};
