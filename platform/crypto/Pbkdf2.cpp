#include "crypto/Pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// The block-level SHA-256 calls keep an iteration at two compressions: the library's own PBKDF2
// copies and frees a whole HMAC context on every iteration, which costs more than the hashing.
// They are marked deprecated in favour of that context interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using Block = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// HMAC-SHA-256 with the key's padded blocks hashed once: each message then costs what its own
// bytes cost.
class KeyedSha256 {
 public:
  explicit KeyedSha256(std::string_view key) {
    unsigned char padded[SHA256_CBLOCK] = {};
    if (key.size() > SHA256_CBLOCK) {
      SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), padded);
    } else {
      std::memcpy(padded, key.data(), key.size());
    }
    unsigned char inner[SHA256_CBLOCK], outer[SHA256_CBLOCK];
    for (int i = 0; i < SHA256_CBLOCK; ++i) {
      inner[i] = padded[i] ^ 0x36;
      outer[i] = padded[i] ^ 0x5c;
    }
    SHA256_Init(&inner_);
    SHA256_Update(&inner_, inner, sizeof inner);
    SHA256_Init(&outer_);
    SHA256_Update(&outer_, outer, sizeof outer);
    OPENSSL_cleanse(padded, sizeof padded);
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
  }
  ~KeyedSha256() {
    OPENSSL_cleanse(&inner_, sizeof inner_);
    OPENSSL_cleanse(&outer_, sizeof outer_);
    OPENSSL_cleanse(&scratch_, sizeof scratch_);
  }
  KeyedSha256(const KeyedSha256&) = delete;
  KeyedSha256& operator=(const KeyedSha256&) = delete;

  // The MAC of the concatenated parts into `out` (which a part may be).
  void mac(std::initializer_list<std::string_view> parts, Block& out) {
    scratch_ = inner_;
    for (auto p : parts) SHA256_Update(&scratch_, p.data(), p.size());
    SHA256_Final(out.data(), &scratch_);
    scratch_ = outer_;
    SHA256_Update(&scratch_, out.data(), out.size());
    SHA256_Final(out.data(), &scratch_);
  }

 private:
  SHA256_CTX inner_{}, outer_{}, scratch_{};
};

std::string_view view(const Block& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

}  // namespace

std::string Pbkdf2::hmacSha256(std::string_view password, std::string_view salt, int iterations,
                               std::size_t length) {
  std::string out(length, '\0');
  if (length == 0) return out;
  if (iterations < 1) throw std::invalid_argument("PBKDF2 needs at least one iteration");
  KeyedSha256 prf(password);
  Block u{}, t{};
  std::size_t done = 0;
  for (std::uint32_t index = 1; done < length; ++index) {
    const char be[4] = {static_cast<char>(index >> 24), static_cast<char>(index >> 16),
                        static_cast<char>(index >> 8), static_cast<char>(index)};
    prf.mac({salt, std::string_view(be, 4)}, u);
    t = u;
    for (int i = 1; i < iterations; ++i) {
      prf.mac({view(u)}, u);
      for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    const std::size_t n = std::min(t.size(), length - done);
    std::memcpy(out.data() + done, t.data(), n);
    done += n;
  }
  OPENSSL_cleanse(u.data(), u.size());
  OPENSSL_cleanse(t.data(), t.size());
  return out;
}

#pragma GCC diagnostic pop
