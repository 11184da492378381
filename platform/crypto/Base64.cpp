#include "crypto/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace {

bool inAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The value of one alphabet character.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

}  // namespace

// OpenSSL's block coder writes and reads exactly this form (standard alphabet, "=" padding, no
// line breaks). Its decoder is lenient where ours is not (blanks around the text, bits below the
// last byte), so the text is checked first.
std::string Base64::encode(std::string_view bytes) {
  std::string out;
  // EVP_EncodeBlock takes an int length: large inputs go in whole groups of three bytes.
  constexpr std::size_t kChunk = (INT_MAX / 4) / 3 * 3;
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t n = std::min(kChunk, bytes.size() - done);
    const std::size_t at = out.size();
    out.resize(at + (n + 2) / 3 * 4 + 1);  // and the terminating NUL it writes
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at),
                                        reinterpret_cast<const unsigned char*>(bytes.data() + done), static_cast<int>(n));
    out.resize(at + static_cast<std::size_t>(written));
    done += n;
  }
  return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  if (text.empty()) return std::string();
  std::size_t pad = 0;
  if (text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - pad; ++i)
    if (!inAlphabet(text[i])) return std::nullopt;  // stray character, blank, or '=' in the wrong place
  // Canonical form only: the bits below the last whole byte must be zero.
  const char last = text[text.size() - pad - 1];
  if (pad == 1 && (sextet(last) & 0x03) != 0) return std::nullopt;
  if (pad == 2 && (sextet(last) & 0x0f) != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
  out.resize(out.size() - pad);  // the decoder counts padding as zero bytes
  return out;
}
