/*
 * Issues access tokens, accepts signed token requests once each, binds tokens to users, checks
 * passwords and prunes old rows. Tokens live in the `tokens` table only as SHA-256 digests, so
 * every lookup hashes the presented token first. Nonces live in `token_nonces` until their
 * timestamp has left the window. checkTokenRequest triggers prune, which runs at most once a
 * minute across threads. Password hashing goes through a shared semaphore so that PBKDF2 work
 * never takes every core.
 */
#include "Auth.h"

#include <algorithm>
#include <cctype>
#include <semaphore>
#include <thread>
#include <ctime>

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
  // Skips a leading minus. A lone "-" leaves zero digits and is refused; "-12" gives i=1, two
  // digits and the result -12. Eighteen digits stay below the long long limit, so the loop cannot
  // overflow.
  std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
  const std::size_t digits = text.size() - i;
  if (digits == 0 || digits > 18) return std::nullopt;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  // text[0] is safe here: at least one digit was read, so the text is not empty.
  return text[0] == '-' ? -v : v;
}

// Accepts 1 to maxLength ASCII letters and digits only; the empty string is refused.
bool plainToken(const std::string& s, std::size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  for (unsigned char c : s) {
    if (!std::isalnum(c)) return false;
  }
  return true;
}

constexpr std::size_t kTokenBytes = 16;

// At most this many password hashes run at once (one core is left for every other request):
// a burst of log-ins queues here instead of starving the cheap requests of CPU. This is no
// lock: nothing waits here but another hash.
std::counting_semaphore<1024>& hashSlots() {
  // The slot count is the core count minus one, clamped first to 2..1025. For example, 8 cores
  // give 7 slots; an unknown count (0) gives 1 slot; anything above 1025 gives 1024, the
  // semaphore's template maximum.
  static std::counting_semaphore<1024> slots(
      static_cast<std::ptrdiff_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 1025u) - 1));
  return slots;
}

std::string pbkdf2Hex(const std::string& password, const std::string& salt, int iterations) {
  hashSlots().acquire();
  // The destructor gives the slot back even when the hash throws, so a failed hash never leaks a
  // slot.
  struct Release {
    ~Release() { hashSlots().release(); }
  } release;
  return Hex::lower(Pbkdf2::hmacSha256(password, salt, iterations, 32));
}

// A token's use is written down at most this often (seconds): a 30-day lifetime needs no finer
// record, and most requests then only read.
constexpr long long kRenewEvery = 300;

}  // namespace

Auth::Auth(std::function<Database&()> db, std::string tokenSecret, std::string passwordCipherKey)
    : db_(std::move(db)), tokenSecret_(std::move(tokenSecret)), cipherKey_(std::move(passwordCipherKey)) {}

long long Auth::wallNow() { return static_cast<long long>(std::time(nullptr)); }

std::optional<std::string> Auth::checkTokenRequest(const std::string& timestamp,
                                                   const std::string& nonce,
                                                   const std::string& appid,
                                                   const std::string& signature, long long now) {
  // Any missing field fails before any hashing or database work.
  if (timestamp.empty() || nonce.empty() || appid.empty() || signature.empty()) {
    return "请求参数不完整";
  }
  if (appid != "iphone") return "应用标识无效";
  const auto seconds = parseSeconds(timestamp);
  // The nonce must be 1 to 32 letters or digits, and the timestamp must be a plain integer.
  if (!seconds || !plainToken(nonce, 32)) return "请求参数无效";
  // The signed text is the secret followed by the timestamp and nonce exactly as sent.
  const std::string expected = Hex::lower(Digest::md5(tokenSecret_ + timestamp + nonce));
  // The signature is checked before the clock, so an unsigned request never learns whether its
  // time was acceptable. The comparison's time does not depend on where the strings differ.
  if (!ConstantTime::equals(expected, signature)) return "签名错误";
  // With now = 1000 and a window of 300, timestamps 700 to 1300 inclusive are accepted.
  if (*seconds < now - kTimestampWindow || *seconds > now + kTimestampWindow) {
    return "请求已过期，请检查设备时间";
  }
  prune(now);
  // The pair is remembered until its timestamp leaves the window; the key holds the seconds, so
  // "0123" and "123" are one timestamp.
  const int added = db_().run(
      "INSERT OR IGNORE INTO token_nonces (timestamp, nonce, forget_at) VALUES (?, ?, ?)",
      {*seconds, nonce, *seconds + kTimestampWindow + 1});
  // No row added means this exact (seconds, nonce) pair was already used, so the request is a
  // replay. For example, seconds 1000 gives forget_at 1301, and prune keeps the row until now
  // reaches 1302, beyond the last moment (1300) that timestamp is accepted.
  if (added == 0) return "请求已被使用，请重试";
  return std::nullopt;
}

std::string Auth::tokenDigest(const std::string& token) { return Hex::lower(Digest::sha256(token)); }

std::string Auth::issueToken(long long now) {
  // The plain token goes back to the caller only. The row stores its digest, no user yet, and
  // `now` as both issue and last-use time.
  const std::string token = SecureRandom::hexToken(kTokenBytes);
  db_().run("INSERT INTO tokens (token_digest, user_id, issued_at, last_used_at) VALUES (?, NULL, ?, ?)",
            {tokenDigest(token), now, now});
  return token;
}

bool Auth::isIssued(const std::string& token) {
  if (token.empty()) return false;
  return db_().queryOne("SELECT 1 FROM tokens WHERE token_digest = ?", {tokenDigest(token)}).has_value();
}

void Auth::bindToken(const std::string& token, long long userId) {
  // Setting ended = 0 and a fresh last_used_at revives an ended or idle token. An unknown token
  // matches no row and changes nothing.
  db_().run("UPDATE tokens SET user_id = ?, last_used_at = ?, ended = 0 WHERE token_digest = ?",
            {userId, wallNow(), tokenDigest(token)});
}

std::optional<long long> Auth::userBoundTo(const std::string& token) {
  if (token.empty()) return std::nullopt;
  // Unlike userForToken, this ignores `ended` and idle age, and it never renews.
  auto row = db_().queryOne("SELECT user_id FROM tokens WHERE token_digest = ? AND user_id IS NOT NULL",
                            {tokenDigest(token)});
  if (!row) return std::nullopt;
  return (*row)["user_id"].get<long long>();
}

std::optional<long long> Auth::userForToken(const std::string& token) {
  if (token.empty()) return std::nullopt;
  const std::string digest = tokenDigest(token);
  auto row = db_().queryOne(
      "SELECT user_id, last_used_at FROM tokens WHERE token_digest = ? AND user_id IS NOT NULL AND ended = 0",
      {digest});
  if (!row) return std::nullopt;
  const long long now = wallNow();
  const long long lastUsed = (*row)["last_used_at"].get<long long>();
  // A token unused for more than kTokenIdleLifetime is refused but not deleted; prune removes its
  // row later.
  if (lastUsed < now - kTokenIdleLifetime) return std::nullopt;
  // Writes only when the stored use is over kRenewEvery old. For example, last use 1000 and now
  // 1200 means no write; now 1400 means a write.
  if (lastUsed < now - kRenewEvery) {
    db_().run("UPDATE tokens SET last_used_at = ? WHERE token_digest = ?", {now, digest});
  }
  return (*row)["user_id"].get<long long>();
}

// Tokens are marked, not deleted, so userBoundTo still finds the device's owner.
void Auth::endTokensOf(long long userId) { db_().run("UPDATE tokens SET ended = 1 WHERE user_id = ?", {userId}); }

void Auth::prune(long long now, bool force) {
  long long last = lastPrune_;
  // Without `force`, a call within 60 seconds of the last prune returns at once. The
  // compare-exchange lets exactly one of several concurrent callers claim the minute.
  if (!force && now - last < 60) return;
  if (!lastPrune_.compare_exchange_strong(last, now) && !force) return;
  auto& db = db_();
  db.transaction([&] {
    // Any token, ended or not, goes once its last use is older than kTokenIdleLifetime +
    // kTokenKeptEnded (60 days).
    db.run("DELETE FROM tokens WHERE last_used_at < ?", {now - kTokenIdleLifetime - kTokenKeptEnded});
    // Tokens no log-in bound go after a day without use.
    db.run("DELETE FROM tokens WHERE user_id IS NULL AND last_used_at < ?", {now - kUnboundTokenLifetime});
    // Uses the same strict comparison as forget_at was computed for in checkTokenRequest.
    db.run("DELETE FROM token_nonces WHERE forget_at < ?", {now});
  });
}

std::optional<std::string> Auth::decipherPassword(const std::string& wire) const {
  auto cipher = Base64::decode(wire);
  // Text that is not valid Base64 gives nullopt without deciphering. The cipher key is passed as
  // both of the decrypt call's first two arguments.
  if (!cipher) return std::nullopt;
  return DesCbc::decrypt(cipherKey_, cipherKey_, *cipher);
}

PasswordHash Auth::hashPassword(const std::string& password, int iterations) {
  PasswordHash h;
  // Each hash gets a fresh random salt; its hex text is itself the PBKDF2 salt.
  h.saltHex = SecureRandom::hexToken(16);
  // Zero or a negative value means the run's configured cost.
  h.iterations = iterations > 0 ? iterations : passwordIterations();
  h.hashHex = pbkdf2Hex(password, h.saltHex, h.iterations);
  return h;
}

bool Auth::verifyPassword(const std::string& password, const PasswordHash& stored) {
  // A row without iterations or salt is refused without spending a hash.
  if (stored.iterations <= 0 || stored.saltHex.empty()) return false;
  const std::string candidate = pbkdf2Hex(password, stored.saltHex, stored.iterations);
  return ConstantTime::equals(candidate, stored.hashHex);
}
