/*
 * Converts bytes to and from two-digit hex text. Encoding looks up each half-byte in a
 * 16-character digit string, which alone decides the case; decoding reads digits in pairs, high
 * half first.
 */
#include "crypto/Hex.h"

namespace {

std::string encode(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The byte 0xA7 gives digits[10] then digits[7], so "a7" or "A7".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0f]);
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a character that is not a hex digit; decode rejects the whole input on it.
  return -1;
}

}  // namespace

std::string Hex::lower(std::string_view bytes) { return encode(bytes, "0123456789abcdef"); }
std::string Hex::upper(std::string_view bytes) { return encode(bytes, "0123456789ABCDEF"); }

std::optional<std::string> Hex::decode(std::string_view hex) {
  // The even-length check also keeps hex[i + 1] in range inside the loop.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]);
    int lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>((hi << 4) | lo));
  }
  return out;
}
