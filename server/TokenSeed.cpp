// Tables of "/Token/...": issued tokens (kept only as digests) and the nonces of token requests
// whose timestamps are still within the accepted window.
#include <ctime>

#include "Auth.h"
#include "Routes.h"

namespace {

bool hasColumn(Database& db, const char* table, const char* column) {
  for (const auto& row : db.query("SELECT name FROM pragma_table_info(?)", {std::string(table)})) {
    if (row["name"].get<std::string>() == column) return true;
  }
  return false;
}

}  // namespace

void seedToken(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS tokens (
  token_digest TEXT PRIMARY KEY,        -- SHA-256 of the token; the token itself is not kept
  user_id      INTEGER REFERENCES users(id) ON DELETE SET NULL,
  issued_at    INTEGER NOT NULL,
  last_used_at INTEGER NOT NULL DEFAULT 0,
  ended        INTEGER NOT NULL DEFAULT 0  -- 1: ended by a password reset (log-in renews it)
);
CREATE TABLE IF NOT EXISTS token_nonces (
  timestamp INTEGER NOT NULL,           -- the request's timestamp, in seconds
  nonce     TEXT NOT NULL,
  forget_at INTEGER NOT NULL,           -- when the timestamp has left the accepted window
  PRIMARY KEY (timestamp, nonce)
);
CREATE INDEX IF NOT EXISTS token_nonces_forget ON token_nonces (forget_at);
)SQL");
  // A database from before token renewal: a token's last use is its issue.
  if (!hasColumn(db, "tokens", "last_used_at")) {
    db.script("ALTER TABLE tokens ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;");
    db.run("UPDATE tokens SET last_used_at = issued_at");
  }
  if (!hasColumn(db, "tokens", "ended")) db.script("ALTER TABLE tokens ADD COLUMN ended INTEGER NOT NULL DEFAULT 0;");
  db.script(R"SQL(
CREATE INDEX IF NOT EXISTS tokens_user ON tokens (user_id);
CREATE INDEX IF NOT EXISTS tokens_last_used ON tokens (last_used_at);
)SQL");
}
