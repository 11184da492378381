/*
 * Hashes text to lower-case hex through the Digest and Hex helpers. The plain digests first cut
 * the text at its first zero byte; the HMACs pass every byte on with the key.
 */
#include "NSString_Hash.h"

#include <algorithm>
#include <string_view>

#include "crypto/Digest.h"
#include "crypto/Hex.h"

namespace {
std::string_view upToZero(const std::string& text) {
  // `find` returns npos when there is no zero byte, so `min` keeps the whole text; for "ab\0c" the
  // view covers only "ab".
  return std::string_view(text.data(), std::min(text.size(), text.find('\0')));
}
}  // namespace

std::string NSString_Hash::md5String(const std::string& text) { return Hex::lower(Digest::md5(upToZero(text))); }
std::string NSString_Hash::sha1String(const std::string& text) { return Hex::lower(Digest::sha1(upToZero(text))); }
std::string NSString_Hash::sha256String(const std::string& text) {
  return Hex::lower(Digest::sha256(upToZero(text)));
}
std::string NSString_Hash::sha512String(const std::string& text) {
  return Hex::lower(Digest::sha512(upToZero(text)));
}
// The key goes first in Digest's argument order. Bytes after a zero are included here, so an HMAC
// and a plain digest of the same text can disagree on where the text ends.
std::string NSString_Hash::hmacSHA1StringWithKey(const std::string& text, const std::string& key) {
  return Hex::lower(Digest::hmacSha1(key, text));
}
std::string NSString_Hash::hmacSHA256StringWithKey(const std::string& text, const std::string& key) {
  return Hex::lower(Digest::hmacSha256(key, text));
}
std::string NSString_Hash::hmacSHA512StringWithKey(const std::string& text, const std::string& key) {
  return Hex::lower(Digest::hmacSha512(key, text));
}
std::string NSString_Hash::stringFromBytes(const unsigned char* bytes, long length) {
  // A null pointer, zero or a negative length gives "" before any cast. Otherwise each byte
  // becomes two hex digits, e.g. {0x0A, 0xFF} gives "0aff".
  if (!bytes || length < 1) return "";
  return Hex::lower(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
}
