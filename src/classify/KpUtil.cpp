#include "KpUtil.h"

#include <array>

#include "NSString_encrypt.h"
#include "foundation/Settings.h"

std::string KpUtil::encryptPassWord(const std::string& password) {
  return NSString_encrypt::encryptWithContent(password, 0, Settings::shared().string("passwordCipherKey")).value_or("");
}

namespace {
// Unicode's White_Space characters, in UTF-8.
constexpr std::array<std::string_view, 25> kBlanks{
    "\t", "\n", "\v", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F",
    "\u205F", "\u3000"};
}  // namespace

std::string KpUtil::trimBlanks(std::string_view text) {
  // Each blank is a whole UTF-8 sequence, so matching bytes never cuts a character in two.
  for (bool trimmed = true; trimmed && !text.empty();) {
    trimmed = false;
    for (auto blank : kBlanks) {
      if (text.starts_with(blank)) text.remove_prefix(blank.size()), trimmed = true;
      if (text.ends_with(blank)) text.remove_suffix(blank.size()), trimmed = true;
    }
  }
  return std::string(text);
}
