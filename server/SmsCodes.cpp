/*
 * Keeps verification codes as salted SHA-256 digests in sms_codes, one row per mobile and purpose,
 * logs each send in sms_sends for the rate limits, and holds the plain codes in a process-wide map
 * under one mutex. send prunes old rows, applies the resend gap and hourly count, reuses a live
 * code, then upserts the digest; check compares in constant time and counts wrong tries; consume
 * runs check, then removes the row and the map entry.
 */
#include "SmsCodes.h"

#include "IdempotencyKeys.h"
#include "crypto/ConstantTime.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"

namespace {

// The stored purpose text; the same string keys both tables and the in-memory map.
const char* purposeName(SmsCodes::Purpose p) {
  switch (p) {
    case SmsCodes::Purpose::Register: return "register";
    case SmsCodes::Purpose::ResetPassword: return "reset";
    case SmsCodes::Purpose::BindMobile: return "bind";
  }
  return "";
}

// A fresh salt per send gives the same code a different digest each time; the colon separates salt
// from code.
std::string codeDigest(const std::string& salt, const std::string& code) {
  return Hex::lower(Digest::sha256(salt + ":" + code));
}

}  // namespace

// Text types are 1, 3 and 5, and each voice type is its text type plus six: "9" gives
// ResetPassword by voice; any other text, such as "2", gives nullopt.
std::optional<SmsCodes::CodeType> SmsCodes::parseType(const std::string& type) {
  if (type == "1") return CodeType{Purpose::Register, false};
  if (type == "7") return CodeType{Purpose::Register, true};
  if (type == "3") return CodeType{Purpose::ResetPassword, false};
  if (type == "9") return CodeType{Purpose::ResetPassword, true};
  if (type == "5") return CodeType{Purpose::BindMobile, false};
  if (type == "11") return CodeType{Purpose::BindMobile, true};
  return std::nullopt;
}

bool SmsCodes::plausibleMobile(const std::string& mobile) {
  if (mobile.size() != 11 || mobile[0] != '1') return false;
  return mobile.find_first_not_of("0123456789") == std::string::npos;
}

void SmsCodes::createSchema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS sms_codes (
  mobile      TEXT NOT NULL,
  purpose     TEXT NOT NULL,
  salt        TEXT NOT NULL,
  code_digest TEXT NOT NULL,          -- the code itself is not kept
  expires_at  INTEGER NOT NULL,
  wrong_tries INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (mobile, purpose)
);
CREATE TABLE IF NOT EXISTS sms_sends (
  mobile  TEXT NOT NULL,
  purpose TEXT NOT NULL,
  channel TEXT NOT NULL,
  sent_at INTEGER NOT NULL
);
)SQL");
}

std::map<std::string, std::string>& SmsCodes::lastCodes() {
  static std::map<std::string, std::string> codes;
  return codes;
}

std::mutex& SmsCodes::lastCodesLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string> SmsCodes::lastCodeFor(const std::string& mobile) {
  std::lock_guard<std::mutex> hold(lastCodesLock());
  auto it = lastCodes().find(mobile);
  if (it == lastCodes().end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SmsCodes::send(const std::string& mobile, CodeType type, long long now) {
  const std::string purpose = purposeName(type.purpose);
  const std::string channel = type.voice ? "voice" : "sms";
  // Keeps only the last hour's sends, so the count below is an hourly one.
  db_.run("DELETE FROM sms_sends WHERE sent_at < ?", {now - 3600});
  // Codes never used end here once expired, and with them the keys of writes sent again.
  db_.run("DELETE FROM sms_codes WHERE expires_at < ?", {now});
  IdempotencyKeys::forgetExpired(db_, now);
  auto last = db_.queryOne(
      "SELECT MAX(sent_at) AS t FROM sms_sends WHERE mobile = ? AND purpose = ? AND channel = ?",
      {mobile, purpose, channel});
  // MAX is null when nothing was sent on this channel. Example: last text at 1000, now 1045: 45 <
  // 60, refused; voice is timed separately.
  if (last && !(*last)["t"].is_null() && now - (*last)["t"].get<long long>() < kResendInterval) {
    return std::string("验证码发送过于频繁，请稍后再试");
  }
  auto count = db_.queryOne("SELECT COUNT(*) AS n FROM sms_sends WHERE mobile = ? AND purpose = ?",
                            {mobile, purpose});
  // Counts both channels together, before this send is logged, so five sends in the hour let no
  // sixth through.
  if (count && (*count)["n"].get<long long>() >= kSendsPerHour) {
    return std::string("今日获取验证码次数过多，请稍后再试");
  }

  // A code already live for this purpose is sent again, so a text and a voice call agree.
  std::lock_guard<std::mutex> hold(lastCodesLock());
  std::string code;
  auto live = lastCodes().find(mobile + "|" + purpose);
  auto row = db_.queryOne("SELECT expires_at FROM sms_codes WHERE mobile = ? AND purpose = ?",
                          {mobile, purpose});
  // Reuse needs both the remembered code and an unexpired row; after a restart the map is empty
  // and a new code is drawn.
  if (live != lastCodes().end() && row && (*row)["expires_at"].get<long long>() >= now) {
    code = live->second;
  } else {
    code = std::to_string(SecureRandom::uniform(100000, 999999));
  }
  // A new salt even for a reused code; the upsert below also resets wrong_tries and moves expiry
  // to now + kLifetime.
  const std::string salt = SecureRandom::hexToken(8);
  db_.run(
      "INSERT INTO sms_codes (mobile, purpose, salt, code_digest, expires_at, wrong_tries)"
      " VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT (mobile, purpose) DO UPDATE SET"
      " salt = excluded.salt, code_digest = excluded.code_digest,"
      " expires_at = excluded.expires_at, wrong_tries = 0",
      {mobile, purpose, salt, codeDigest(salt, code), now + kLifetime});
  db_.run("INSERT INTO sms_sends (mobile, purpose, channel, sent_at) VALUES (?, ?, ?, ?)",
          {mobile, purpose, channel, now});
  // Held in memory so the same code goes out on the other channel; this is what a real
  // gateway would deliver, and what the test hook reads.
  lastCodes()[mobile + "|" + purpose] = code;
  lastCodes()[mobile] = code;
  return std::nullopt;
}

bool SmsCodes::check(const std::string& mobile, Purpose purpose, const std::string& code, long long now) {
  const std::string p = purposeName(purpose);
  auto row = db_.queryOne(
      "SELECT salt, code_digest, expires_at, wrong_tries FROM sms_codes WHERE mobile = ? AND purpose = ?",
      {mobile, p});
  if (!row) return false;
  // An expired or exhausted code fails without counting another try; its row stays until send
  // prunes or replaces it.
  if ((*row)["expires_at"].get<long long>() < now ||
      (*row)["wrong_tries"].get<long long>() >= kMaxWrongTries) {
    return false;
  }
  const std::string digest = codeDigest((*row)["salt"].get<std::string>(), code);
  // An empty code never matches and counts as a wrong try; after five wrong tries even the right
  // code is refused.
  if (!code.empty() && ConstantTime::equals(digest, (*row)["code_digest"].get<std::string>())) return true;
  db_.run("UPDATE sms_codes SET wrong_tries = wrong_tries + 1 WHERE mobile = ? AND purpose = ?", {mobile, p});
  return false;
}

bool SmsCodes::consume(const std::string& mobile, Purpose purpose, const std::string& code, long long now) {
  if (!check(mobile, purpose, code, now)) return false;
  // Deleting the row stops reuse; erasing the purpose entry makes the next send draw a new code,
  // while the bare mobile entry stays for lastCodeFor.
  db_.run("DELETE FROM sms_codes WHERE mobile = ? AND purpose = ?", {mobile, purposeName(purpose)});
  std::lock_guard<std::mutex> hold(lastCodesLock());
  lastCodes().erase(mobile + "|" + purposeName(purpose));
  return true;
}
