// Tables of "/OAuthPlatform/...": the accounts of the two outside platforms the demo server
// plays, and the single-use credentials their sign-in hands out. Two platform users: a QQ user
// (bound to the demo pupil by the Account step) and a WeChat user that has never logged in.
#include "Auth.h"
#include "Routes.h"
#include "Seed.h"

void seedOAuthPlatform(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS oauth_platform_accounts (
  open_type           TEXT NOT NULL CHECK (open_type IN ('QQ', 'WeChat')),
  openid              TEXT NOT NULL,
  nick_name           TEXT NOT NULL DEFAULT '',
  avatar              TEXT NOT NULL DEFAULT '',
  password_salt       TEXT NOT NULL,
  password_hash       TEXT NOT NULL,
  password_iterations INTEGER NOT NULL,
  PRIMARY KEY (open_type, openid)
);
CREATE TABLE IF NOT EXISTS oauth_grants (
  token_digest TEXT PRIMARY KEY,      -- SHA-256 of the credential token
  open_type    TEXT NOT NULL,
  openid       TEXT NOT NULL,
  expires_at   INTEGER NOT NULL,
  used         INTEGER NOT NULL DEFAULT 0
);
)SQL");
  if (!Seed::firstTime(db, "OAuthPlatform")) return;
  struct PlatformAccount {
    const char* openType;
    const char* openid;
    const char* nickName;
    const char* avatar;
    const char* password;
  };
  const PlatformAccount accounts[] = {
      {"QQ", "qq-xiaoming-1001", "QQ小明", "/media/avatar/qq-xiaoming-1001.png", "qq123456"},
      {"WeChat", "wx-newpupil-01", "微信新同学", "/media/avatar/wx-newpupil-01.png", "wx123456"},
  };
  for (const auto& a : accounts) {
    const PasswordHash h = Auth::hashPassword(a.password);
    db.run(
        "INSERT OR IGNORE INTO oauth_platform_accounts (open_type, openid, nick_name, avatar,"
        " password_salt, password_hash, password_iterations) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::string(a.openType), std::string(a.openid), std::string(a.nickName), std::string(a.avatar),
         h.saltHex, h.hashHex, static_cast<long long>(h.iterations)});
  }
}
