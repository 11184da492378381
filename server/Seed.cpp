#include "Seed.h"

#include "AccountScreens.h"
#include "Auth.h"
#include "Examination.h"

namespace {

void accountsSchema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS regions (
  code        TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  parent_code TEXT REFERENCES regions(code),
  level       INTEGER NOT NULL          -- 1 province, 2 city, 3 district
);
CREATE TABLE IF NOT EXISTS users (
  id                  INTEGER PRIMARY KEY,
  user_type           TEXT NOT NULL CHECK (user_type IN ('Student', 'Teacher')),
  mobile              TEXT NOT NULL UNIQUE,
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
CREATE TABLE IF NOT EXISTS tokens (
  token_digest TEXT PRIMARY KEY,        -- SHA-256 of the token; the token itself is not kept
  user_id      INTEGER REFERENCES users(id) ON DELETE SET NULL,
  issued_at    INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sign_ins (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day     TEXT NOT NULL,                -- YYYY-MM-DD
  PRIMARY KEY (user_id, day)
);
CREATE TABLE IF NOT EXISTS footprints (
  id                             INTEGER PRIMARY KEY,
  user_id                        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  teaching_task_id               TEXT NOT NULL,
  teaching_task_item_id          TEXT NOT NULL DEFAULT '',
  class_textbook_or_my_textbook  TEXT NOT NULL DEFAULT '',
  type                           TEXT NOT NULL DEFAULT '',
  created_at                     INTEGER NOT NULL
);
)SQL");
}

void accountsSample(Database& db) {
  insertRegions(db, {
      {"110000", "北京市", nullptr, 1},   {"110100", "北京市", "110000", 2},
      {"110105", "朝阳区", "110100", 3},  {"110108", "海淀区", "110100", 3},
      {"440000", "广东省", nullptr, 1},   {"440100", "广州市", "440000", 2},
      {"440106", "天河区", "440100", 3},  {"440300", "深圳市", "440000", 2},
      {"440305", "南山区", "440300", 3},
  });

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
  const Account accounts[] = {
      {1001, "Student", "13800000001", "xiaoming", "小明", "123456", 5, "110108", "KP1001"},
      {2001, "Teacher", "13900000001", "laoshi", "王老师", "123456", 0, "110108", "KP2001"},
  };
  for (const auto& a : accounts) {
    const PasswordHash h = Auth::hashPassword(a.password);
    db.run(
        "INSERT INTO users (id, user_type, mobile, user_name, nick_name, power_count, region_code,"
        " referrer, password_salt, password_hash, password_iterations)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {a.id, std::string(a.type), std::string(a.mobile), std::string(a.userName),
         std::string(a.nickName), a.powerCount, std::string(a.regionCode), std::string(a.referrer),
         h.saltHex, h.hashHex, static_cast<long long>(h.iterations)});
  }
}

}  // namespace

void insertRegions(Database& db, std::initializer_list<SeedRegion> regions) {
  for (const auto& r : regions) {
    db.run("INSERT OR IGNORE INTO regions (code, name, parent_code, level) VALUES (?, ?, ?, ?)",
           {std::string(r.code), std::string(r.name),
            r.parent ? SqlParam(std::string(r.parent)) : SqlParam(nullptr), r.level});
  }
}

void seedAccounts(Database& db) {
  accountsSchema(db);
  if (!db.queryOne("SELECT 1 FROM users LIMIT 1")) accountsSample(db);
}

void Seed::run(Database& db) {
  db.transaction([&] {
    // One line per API area.
    seedAccounts(db);
    seedAccountScreens(db);
    seedTextBooks(db);
    seedTextBookTaskItems(db);
    seedExamination(db);
  });
}
