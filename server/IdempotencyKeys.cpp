/*
 * Stores the replies of writes that carry an idempotency key in one table, keyed by owner and key,
 * and makes requests that share a key take turns. Owner::of picks the owner, and wellFormed and
 * fingerprint check and summarise a request. find returns a live stored reply, and store records
 * one after pruning expired rows. Turns keeps an in-memory set of the names under way: take blocks
 * until a name is free, and the returned Turn frees it when destroyed.
 */
#include "IdempotencyKeys.h"

#include "crypto/Digest.h"
#include "crypto/Hex.h"

namespace IdempotencyKeys {

namespace {

// The primary key keeps one row per owner and key. A user's key stores token_digest '' and a
// tokenless key stores user_id 0, so the two kinds cannot collide.
constexpr const char* kTable = R"SQL(
CREATE TABLE IF NOT EXISTS idempotency_keys (
  user_id       INTEGER NOT NULL,        -- the token's user; 0 for a write without a log-in
  token_digest  TEXT NOT NULL,           -- a write without a log-in: its token's; else ''
  key           TEXT NOT NULL,
  method        TEXT NOT NULL,
  path          TEXT NOT NULL,
  fingerprint   TEXT NOT NULL,           -- see IdempotencyKeys::fingerprint
  reply         TEXT NOT NULL,           -- the reply's body as sent
  reply_headers TEXT NOT NULL DEFAULT '[]', -- its own header fields, as [[name, value], ...]
  created_at    INTEGER NOT NULL,
  PRIMARY KEY (user_id, token_digest, key)
);
)SQL";

bool hasColumn(Database& db, const char* column) {
  for (const auto& row : db.query("SELECT name FROM pragma_table_info('idempotency_keys')")) {
    if (stringValue(valueFor(row, "name")) == column) return true;
  }
  return false;
}

}  // namespace

// An older table without token_digest is renamed, rebuilt and refilled with its user rows only,
// and the copied rows take reply_headers '[]'. The second CREATE IF NOT EXISTS then does nothing;
// on a fresh database it is what creates the table.
void createSchema(Database& db) {
  if (db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'idempotency_keys'") &&
      !hasColumn(db, "token_digest")) {
    db.script("ALTER TABLE idempotency_keys RENAME TO idempotency_keys_unscoped;");
    db.script(kTable);
    db.script(
        "INSERT INTO idempotency_keys (user_id, token_digest, key, method, path, fingerprint, reply, created_at)"
        " SELECT user_id, '', key, method, path, fingerprint, reply, created_at FROM idempotency_keys_unscoped"
        " WHERE user_id <> 0;"
        "DROP TABLE idempotency_keys_unscoped;");
  }
  db.script(kTable);
  db.script("CREATE INDEX IF NOT EXISTS idempotency_keys_by_age ON idempotency_keys (created_at);");
}

Owner Owner::of(long long userId, const std::string& token) {
  if (userId != 0) return Owner{userId, ""};
  return Owner{0, Hex::lower(Digest::sha256(token))};
}

// Length counts bytes, and each byte must lie in 0x21–0x7E, so a space, a control byte or any
// UTF-8 byte fails: "ab c" is refused and "ab-c" passes.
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
  // For example, method "POST" and path "/a" add "4:POST2:/a".
  add(req.method);
  add(req.path);
  for (const auto& [name, value] : fields.all()) {
    // The token is left out, so the same request resent with a different token gives the same
    // fingerprint.
    if (name == "access_token") continue;
    // The 'f' and 'F' tags keep a field apart from a file with the same name and bytes.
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

// A row counts while created_at >= now - kLifetime, which is exactly the rows forgetExpired keeps.
// Headers that fail to parse, or entries that are not [name, value] pairs, are skipped, so such a
// row still replays its body.
std::optional<Stored> find(Database& db, const Owner& owner, const std::string& key, long long now) {
  auto row = db.queryOne(
      "SELECT fingerprint, reply, reply_headers FROM idempotency_keys"
      " WHERE user_id = ? AND token_digest = ? AND key = ? AND created_at >= ?",
      {owner.userId, owner.tokenDigest, key, now - kLifetime});
  if (!row) return std::nullopt;
  Stored stored{stringValue(valueFor(*row, "fingerprint")), stringValue(valueFor(*row, "reply")), {}};
  if (auto headers = parseJSON(stringValue(valueFor(*row, "reply_headers"))); headers && headers->is_array()) {
    for (const auto& field : *headers) {
      if (field.is_array() && field.size() == 2) stored.headers.emplace_back(stringValue(field[0]), stringValue(field[1]));
    }
  }
  return stored;
}

void store(Database& db, const Owner& owner, const std::string& key, const httplib::Request& req,
           const std::string& fingerprint, const std::string& reply, const Headers& headers, long long now) {
  forgetExpired(db, now);
  Value fields = Value::array();
  for (const auto& [name, value] : headers) fields.push_back(Value::array({name, value}));
  db.run(
      "INSERT OR REPLACE INTO idempotency_keys (user_id, token_digest, key, method, path, fingerprint, reply,"
      " reply_headers, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {owner.userId, owner.tokenDigest, key, req.method, req.path, fingerprint, reply, fields.dump(), now});
}

// With kLifetime 86400 and now 100000, rows created before 13600 are deleted.
void forgetExpired(Database& db, long long now) {
  db.run("DELETE FROM idempotency_keys WHERE created_at < ?", {now - kLifetime});
}

// The wait releases lock_ and rechecks the predicate after each wake-up, so of several waiters on
// one name only one inserts it and the rest keep waiting.
Turns::Turn Turns::take(const Owner& owner, const std::string& key) {
  Name mine{owner.userId, owner.tokenDigest, key};
  std::unique_lock<std::mutex> hold(lock_);
  ended_.wait(hold, [&] { return running_.count(mine) == 0; });
  running_.insert(mine);
  return Turn(*this, std::move(mine));
}

// All waiters are woken, because each may be waiting on a different name.
void Turns::end(const Name& key) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    running_.erase(key);
  }
  ended_.notify_all();
}

}  // namespace IdempotencyKeys
