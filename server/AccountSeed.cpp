// Tables of "/Account/...": the platform identities that log in to an account (or wait for a
// mobile number to be bound); the sample binds the QQ user to the demo pupil.
#include "Routes.h"
#include "Seed.h"

void seedAccount(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS oauth_identities (
  open_type            TEXT NOT NULL,
  openid               TEXT NOT NULL,
  user_id              INTEGER REFERENCES users(id) ON DELETE SET NULL,
  user_type            TEXT NOT NULL DEFAULT '',
  nick_name            TEXT NOT NULL DEFAULT '',
  avatar               TEXT NOT NULL DEFAULT '',
  pending_token_digest TEXT,          -- the app token of the log-in that still waits for a binding
  PRIMARY KEY (open_type, openid)
);
)SQL");
  if (!Seed::firstTime(db, "Account")) return;
  db.run(
      "INSERT OR IGNORE INTO oauth_identities (open_type, openid, user_id, user_type, nick_name, avatar)"
      " VALUES ('QQ', 'qq-xiaoming-1001', 1001, 'Student', 'QQ小明', '/media/avatar/qq-xiaoming-1001.png')");
}
