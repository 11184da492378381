#include "crypto/DesCbc.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// DES lives in OpenSSL 3's legacy provider; loading it replaces the implicit default, so both
// are loaded, once per process, and the cipher is fetched once and kept.
const EVP_CIPHER* desCbc() {
  static std::once_flag once;
  static EVP_CIPHER* cipher = nullptr;
  std::call_once(once, [] {
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    cipher = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
  });
  if (!cipher) throw std::runtime_error("DES-CBC is not available (OpenSSL legacy provider)");
  return cipher;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> run(bool encrypt, std::string_view key, std::string_view iv,
                               std::string_view input) {
  if (key.size() != 8 || iv.size() != 8) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex2(ctx.get(), desCbc(), reinterpret_cast<const unsigned char*>(key.data()),
                         reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0,
                         nullptr) != 1) {
    return std::nullopt;
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  std::string out(input.size() + 16, '\0');
  int len = 0;
  int total = 0;
  auto* outPtr = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), outPtr, &len, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    return std::nullopt;
  }
  total = len;
  if (EVP_CipherFinal_ex(ctx.get(), outPtr + total, &len) != 1) return std::nullopt;
  total += len;
  out.resize(static_cast<std::size_t>(total));
  return out;
}

}  // namespace

std::string DesCbc::encrypt(std::string_view key8, std::string_view iv8, std::string_view plaintext) {
  return run(true, key8, iv8, plaintext).value_or(std::string());
}

std::optional<std::string> DesCbc::decrypt(std::string_view key8, std::string_view iv8,
                                           std::string_view ciphertext) {
  if (ciphertext.empty() || ciphertext.size() % 8 != 0) return std::nullopt;
  return run(false, key8, iv8, ciphertext);
}
