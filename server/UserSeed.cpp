// Tables of "/User/...": accounts, daily sign-ins, referral links and uploaded avatars; the demo
// pupil and teacher.
#include "Auth.h"
#include "Routes.h"
#include "Seed.h"

namespace {

// Inserts the two demo accounts, storing only the salt, hash and iteration count that
// Auth::hashPassword makes from each plain password.
void sample(Database& db) {
  struct Account {
    long long id;
    const char* type;
    const char* mobile;
    const char* userName;
    const char* nickName;
    const char* password;
    long long powerCount;
    const char* regionCode;
    const char* referrer;
  };
  // The types must pass the users CHECK ('Student' or 'Teacher') and the mobiles must differ
  // because the column is UNIQUE; only the pupil starts with energy (5).
  const Account accounts[] = {
      {1001, "Student", "13800000001", "xiaoming", "小明", "123456", 5, "110108", "KP1001"},
      {2001, "Teacher", "13900000001", "laoshi", "王老师", "123456", 0, "110108", "KP2001"},
  };
  for (const auto& a : accounts) {
    const PasswordHash h = Auth::hashPassword(a.password);
    // OR IGNORE: a database made before seed markers already holds them.
    db.run(
        "INSERT OR IGNORE INTO users (id, user_type, mobile, user_name, nick_name, power_count,"
        " region_code, referrer, password_salt, password_hash, password_iterations)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {a.id, std::string(a.type), std::string(a.mobile), std::string(a.userName),
         std::string(a.nickName), a.powerCount, std::string(a.regionCode), std::string(a.referrer),
         h.saltHex, h.hashHex, static_cast<long long>(h.iterations)});
  }
}

}  // namespace

// Creates the user tables, brings an older users table up to the current columns, adds the index
// and version trigger, seeds the demo accounts once, then gives every pictureless account a
// default avatar.
void seedUser(Database& db) {
  // The keys limit the data: sign_ins allows one row per user per day, user_references one
  // referrer per user, and avatar_uploads one row per name.
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS users (
  id                  INTEGER PRIMARY KEY,
  user_type           TEXT NOT NULL CHECK (user_type IN ('Student', 'Teacher')),
  mobile              TEXT NOT NULL UNIQUE,   -- the number proven with a code
  unverified_mobile   TEXT NOT NULL DEFAULT '',  -- a number set without a code (shown instead)
  record_version      INTEGER NOT NULL DEFAULT 1, -- rises with every change of what the record shows
  user_name           TEXT NOT NULL,
  nick_name           TEXT NOT NULL DEFAULT '',
  avatar              TEXT NOT NULL DEFAULT '',
  power_count         INTEGER NOT NULL DEFAULT 0,
  region_code         TEXT NOT NULL DEFAULT '',
  referrer            TEXT NOT NULL DEFAULT '',
  password_salt       TEXT NOT NULL,
  password_hash       TEXT NOT NULL,
  password_iterations INTEGER NOT NULL,
  created_at          INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);
CREATE TABLE IF NOT EXISTS sign_ins (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day     TEXT NOT NULL,                -- YYYY-MM-DD
  PRIMARY KEY (user_id, day)
);
CREATE TABLE IF NOT EXISTS user_references (
  user_id     INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  referrer_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  bound_at    INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS avatar_uploads (
  name       TEXT PRIMARY KEY,          -- chosen by the server
  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  data       TEXT NOT NULL,             -- the JPEG as canonical Base64
  created_at INTEGER NOT NULL
);
)SQL");
  // CREATE TABLE IF NOT EXISTS leaves an existing users table as it was, so the two later columns
  // are looked up by name and added only when absent.
  bool unverifiedColumn = false, versionColumn = false;
  for (const auto& row : db.query("SELECT name FROM pragma_table_info('users')")) {
    if (row["name"].get<std::string>() == "unverified_mobile") unverifiedColumn = true;
    if (row["name"].get<std::string>() == "record_version") versionColumn = true;
  }
  if (!unverifiedColumn) db.script("ALTER TABLE users ADD COLUMN unverified_mobile TEXT NOT NULL DEFAULT '';");
  if (!versionColumn) db.script("ALTER TABLE users ADD COLUMN record_version INTEGER NOT NULL DEFAULT 1;");
  // The index must come after the ALTER above, because an older table has no unverified_mobile
  // column until then.
  db.script("CREATE INDEX IF NOT EXISTS users_unverified_mobile ON users (unverified_mobile);");
  // The version of the record (its ETag, UserRecord.h) rises with every change of the nickname
  // or of the mobile number it shows, whichever statement makes it.
  db.script(R"SQL(
CREATE TRIGGER IF NOT EXISTS users_record_version AFTER UPDATE OF nick_name, mobile, unverified_mobile ON users
WHEN OLD.nick_name IS NOT NEW.nick_name
  OR (CASE WHEN OLD.unverified_mobile <> '' THEN OLD.unverified_mobile ELSE OLD.mobile END)
     IS NOT (CASE WHEN NEW.unverified_mobile <> '' THEN NEW.unverified_mobile ELSE NEW.mobile END)
BEGIN
  UPDATE users SET record_version = record_version + 1 WHERE id = NEW.id;
END;
)SQL");
  // The demo rows are inserted rather than updated, so the trigger leaves their record_version at
  // 1. The avatar update runs on every call but touches only empty avatars: id 1001 gives 1001 % 8
  // = 1, so "/media/avatar/a1.png", and 2001 also gives a1.
  if (Seed::firstTime(db, "User")) sample(db);
  // Accounts without a picture get one of the set "/media/avatar/a0.png" … "a7.png", by id.
  db.run("UPDATE users SET avatar = '/media/avatar/a' || (id % 8) || '.png' WHERE avatar = ''");
}
