#pragma once
// Small stateless helpers of the app: the password cipher (and the image helpers of the screens).
#include <string>

class KpUtil {
 public:
  // The password as it is sent: enciphered with the eight-digit cipher key from the settings
  // ("passwordCipherKey", shared with the web API) as key and vector, as Base64 text.
  static std::string encryptPassWord(const std::string& password);
};
