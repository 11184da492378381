#include "NSString_encrypt.h"

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"

namespace {
std::string keyBytes(const std::string& key) {
  std::string k = key.substr(0, 8);
  k.resize(8, '\0');
  return k;
}

bool isUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    unsigned min;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    unsigned cp = c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}
}  // namespace

std::optional<std::string> NSString_encrypt::encryptWithContent(const std::string& content, int type,
                                                                const std::string& key) {
  const std::string k = keyBytes(key);
  if (type == 0) return Base64::encode(DesCbc::encrypt(k, k, content));
  if (type != 1) return std::nullopt;
  auto cipher = Base64::decode(content);
  if (!cipher) return std::nullopt;
  auto plain = DesCbc::decrypt(k, k, *cipher);
  if (!plain || !isUtf8(*plain)) return std::nullopt;
  return plain;
}
