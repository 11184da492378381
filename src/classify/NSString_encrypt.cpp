/*
 * Enciphers or deciphers text with DES-CBC, using one eight-byte key as both key and vector.
 * Ciphertext goes out as Base64, and the way back rejects bad Base64, failed deciphering or
 * non-UTF-8 results.
 */
#include "NSString_encrypt.h"

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "unicode/Utf8.h"

namespace {
std::string keyBytes(const std::string& key) {
  // Keeps at most eight bytes and pads a short key with zero bytes, e.g. "abc" becomes "abc"
  // followed by five zero bytes.
  std::string k = key.substr(0, 8);
  k.resize(8, '\0');
  return k;
}

bool isUtf8(const std::string& s) { return Utf8::valid(s); }
}  // namespace

std::optional<std::string> NSString_encrypt::encryptWithContent(const std::string& content, int type,
                                                                const std::string& key) {
  const std::string k = keyBytes(key);
  // The same eight bytes serve as key and vector, so equal plain texts always give equal Base64
  // output.
  if (type == 0) return Base64::encode(DesCbc::encrypt(k, k, content));
  if (type != 1) return std::nullopt;
  auto cipher = Base64::decode(content);
  if (!cipher) return std::nullopt;
  auto plain = DesCbc::decrypt(k, k, *cipher);
  // A result that deciphers but is not valid UTF-8 is refused rather than returned as text.
  if (!plain || !isUtf8(*plain)) return std::nullopt;
  return plain;
}
