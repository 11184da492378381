#include "IdempotencyKeys.h"

#include "crypto/Digest.h"
#include "crypto/Hex.h"

namespace IdempotencyKeys {

void createSchema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS idempotency_keys (
  user_id     INTEGER NOT NULL,          -- the token's user; 0 for a write without a log-in
  key         TEXT NOT NULL,
  method      TEXT NOT NULL,
  path        TEXT NOT NULL,
  fingerprint TEXT NOT NULL,             -- see IdempotencyKeys::fingerprint
  reply       TEXT NOT NULL,             -- the reply's body as sent
  created_at  INTEGER NOT NULL,
  PRIMARY KEY (user_id, key)
);
CREATE INDEX IF NOT EXISTS idempotency_keys_by_age ON idempotency_keys (created_at);
)SQL");
}

bool wellFormed(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  for (unsigned char c : key) {
    if (c < '!' || c > '~') return false;
  }
  return true;
}

std::string fingerprint(const httplib::Request& req, const RequestFields& fields) {
  // Each piece with its length, so that no two requests make the same text.
  std::string text;
  auto add = [&](const std::string& piece) {
    text += std::to_string(piece.size());
    text += ':';
    text += piece;
  };
  add(req.method);
  add(req.path);
  for (const auto& [name, value] : fields.all()) {
    if (name == "access_token") continue;
    text += 'f';
    add(name);
    add(value);
  }
  for (const auto& [name, file] : fields.files()) {
    text += 'F';
    add(name);
    add(file.content);
  }
  return Hex::lower(Digest::sha256(text));
}

std::optional<Stored> find(Database& db, long long userId, const std::string& key, long long now) {
  auto row = db.queryOne(
      "SELECT fingerprint, reply FROM idempotency_keys WHERE user_id = ? AND key = ? AND created_at >= ?",
      {userId, key, now - kLifetime});
  if (!row) return std::nullopt;
  return Stored{stringValue(valueFor(*row, "fingerprint")), stringValue(valueFor(*row, "reply"))};
}

void store(Database& db, long long userId, const std::string& key, const httplib::Request& req,
           const std::string& fingerprint, const std::string& reply, long long now) {
  forgetExpired(db, now);
  db.run(
      "INSERT OR REPLACE INTO idempotency_keys (user_id, key, method, path, fingerprint, reply, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)",
      {userId, key, req.method, req.path, fingerprint, reply, now});
}

void forgetExpired(Database& db, long long now) {
  db.run("DELETE FROM idempotency_keys WHERE created_at < ?", {now - kLifetime});
}

Turns::Turn Turns::take(long long userId, const std::string& key) {
  std::pair<long long, std::string> mine{userId, key};
  std::unique_lock<std::mutex> hold(lock_);
  ended_.wait(hold, [&] { return running_.count(mine) == 0; });
  running_.insert(mine);
  return Turn(*this, std::move(mine));
}

void Turns::end(const std::pair<long long, std::string>& key) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    running_.erase(key);
  }
  ended_.notify_all();
}

}  // namespace IdempotencyKeys
