#pragma once
// Small stateless helpers of the app: the password cipher, trimming as the web API trims (and the
// image helpers of the screens).
#include <string>
#include <string_view>

class KpUtil {
 public:
  // The password as it is sent: enciphered with the eight-digit cipher key from the settings
  // ("passwordCipherKey", shared with the web API) as key and vector, as Base64 text.
  static std::string encryptPassWord(const std::string& password);
  // The text without the blanks at its ends (spaces, tabs, line ends and the other Unicode
  // white space, the ideographic space among them), as the web API stores a text field.
  static std::string trimBlanks(std::string_view text);
};
