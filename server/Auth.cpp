#include "Auth.h"

#include <cctype>

#include "crypto/Base64.h"
#include "crypto/ConstantTime.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"

namespace {

// Optional minus sign and 1 to 18 digits (no overflow).
std::optional<long long> parseSeconds(const std::string& text) {
  std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  const std::size_t digits = text.size() - i;
  if (digits == 0 || digits > 18) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -v : v;
}

bool plainToken(const std::string& s, std::size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

}  // namespace

Auth::Auth(Database& db, std::string tokenSecret, std::string passwordCipherKey)
    : db_(db), tokenSecret_(std::move(tokenSecret)), cipherKey_(std::move(passwordCipherKey)) {}

std::optional<std::string> Auth::checkTokenRequest(const std::string& timestamp,
                                                   const std::string& nonce,
                                                   const std::string& appid,
                                                   const std::string& signature, long long now) {
  if (timestamp.empty() || nonce.empty() || appid.empty() || signature.empty()) {
    return "请求参数不完整";
  }
  if (appid != "iphone") return "应用标识无效";
  const auto seconds = parseSeconds(timestamp);
  if (!seconds || !plainToken(nonce, 32)) return "请求参数无效";
  // The signed text is the secret followed by the timestamp and nonce exactly as sent.
  const std::string expected = Hex::lower(Digest::md5(tokenSecret_ + timestamp + nonce));
  if (!ConstantTime::equals(expected, signature)) return "签名错误";
  if (*seconds < now - kTimestampWindow || *seconds > now + kTimestampWindow) {
    return "请求已过期，请检查设备时间";
  }
  for (auto it = nonces_.begin(); it != nonces_.end();) {
    it = it->second <= now ? nonces_.erase(it) : std::next(it);
  }
  if (nonces_.count(nonce)) return "请求已被使用，请重试";
  // A nonce is remembered for as long as any timestamp it could be signed with stays valid.
  nonces_[nonce] = now + 2 * kTimestampWindow;
  return std::nullopt;
}

std::string Auth::tokenDigest(const std::string& token) { return Hex::lower(Digest::sha256(token)); }

std::string Auth::issueToken(long long now) {
  const std::string token = SecureRandom::hexToken(16);
  db_.run("INSERT INTO tokens (token_digest, user_id, issued_at) VALUES (?, NULL, ?)",
          {tokenDigest(token), now});
  return token;
}

bool Auth::isIssued(const std::string& token) {
  if (token.empty()) return false;
  return db_.queryOne("SELECT 1 FROM tokens WHERE token_digest = ?", {tokenDigest(token)})
      .has_value();
}

void Auth::bindToken(const std::string& token, long long userId) {
  db_.run("UPDATE tokens SET user_id = ? WHERE token_digest = ?", {userId, tokenDigest(token)});
}

std::optional<long long> Auth::userForToken(const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto row = db_.queryOne("SELECT user_id FROM tokens WHERE token_digest = ? AND user_id IS NOT NULL",
                          {tokenDigest(token)});
  if (!row) return std::nullopt;
  return (*row)["user_id"].get<long long>();
}

std::optional<std::string> Auth::decipherPassword(const std::string& wire) const {
  auto cipher = Base64::decode(wire);
  if (!cipher) return std::nullopt;
  return DesCbc::decrypt(cipherKey_, cipherKey_, *cipher);
}

PasswordHash Auth::hashPassword(const std::string& password, int iterations) {
  PasswordHash h;
  h.saltHex = SecureRandom::hexToken(16);
  h.iterations = iterations;
  h.hashHex = Hex::lower(Pbkdf2::hmacSha256(password, h.saltHex, iterations, 32));
  return h;
}

bool Auth::verifyPassword(const std::string& password, const PasswordHash& stored) {
  if (stored.iterations <= 0 || stored.saltHex.empty()) return false;
  const std::string candidate =
      Hex::lower(Pbkdf2::hmacSha256(password, stored.saltHex, stored.iterations, 32));
  return ConstantTime::equals(candidate, stored.hashHex);
}
