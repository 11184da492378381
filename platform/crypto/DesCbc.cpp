#include "crypto/DesCbc.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdint>
#include <cstring>

namespace {

// nettle's CBC mode takes the block function through a pointer of one generic type.
void encryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void decryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

const std::uint8_t* bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::uint8_t* bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

// The key schedule, wiped when done. des_set_key reports a weak key by its result but schedules it
// all the same: a weak key still encrypts, as any other DES does.
class Key {
 public:
  explicit Key(std::string_view key8) { des_set_key(&ctx_, bytes(key8)); }
  ~Key() { explicit_bzero(&ctx_, sizeof ctx_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  const des_ctx* get() const { return &ctx_; }

 private:
  des_ctx ctx_{};
};

}  // namespace

std::string DesCbc::encrypt(std::string_view key8, std::string_view iv8, std::string_view plaintext) {
  if (key8.size() != DES_KEY_SIZE || iv8.size() != DES_BLOCK_SIZE) return {};
  // PKCS#7: 1 to 8 bytes of padding, each holding the count.
  const std::size_t pad = DES_BLOCK_SIZE - plaintext.size() % DES_BLOCK_SIZE;
  std::string padded(plaintext);
  padded.append(pad, static_cast<char>(pad));
  std::string out(padded.size(), '\0');
  std::string iv(iv8);
  const Key key(key8);
  cbc_encrypt(key.get(), encryptBlocks, DES_BLOCK_SIZE, bytes(iv), padded.size(), bytes(out), bytes(padded));
  return out;
}

std::optional<std::string> DesCbc::decrypt(std::string_view key8, std::string_view iv8,
                                           std::string_view ciphertext) {
  if (key8.size() != DES_KEY_SIZE || iv8.size() != DES_BLOCK_SIZE) return std::nullopt;
  if (ciphertext.empty() || ciphertext.size() % DES_BLOCK_SIZE != 0) return std::nullopt;
  std::string out(ciphertext.size(), '\0');
  std::string iv(iv8);
  const Key key(key8);
  cbc_decrypt(key.get(), decryptBlocks, DES_BLOCK_SIZE, bytes(iv), ciphertext.size(), bytes(out),
              bytes(ciphertext));
  const auto pad = static_cast<unsigned char>(out.back());
  if (pad < 1 || pad > DES_BLOCK_SIZE) return std::nullopt;
  for (std::size_t i = out.size() - pad; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
  out.resize(out.size() - pad);
  return out;
}
