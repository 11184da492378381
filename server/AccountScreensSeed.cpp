// Tables of the account screens, and more regions for the registration and region lists.
#include "AccountScreens.h"
#include "Seed.h"
#include "SmsCodes.h"

namespace {

// Creates the SmsCodes tables, then the referral, avatar upload and feedback tables. IF NOT EXISTS
// lets this run at every start, and keying user_references on user_id gives an account at most one
// referrer row.
void schema(Database& db) {
  SmsCodes::createSchema(db);
  db.script(R"SQL(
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
CREATE TABLE IF NOT EXISTS feedback (
  id            INTEGER PRIMARY KEY,
  user_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  ui_optimize   INTEGER NOT NULL,
  is_bug        INTEGER NOT NULL,
  content_error INTEGER NOT NULL,
  content       TEXT NOT NULL,
  created_at    INTEGER NOT NULL
);
)SQL");
}

// Regions at three levels, each row naming its parent's code; the first row, 310000, also serves
// as the mark that this set is present.
void moreRegions(Database& db) {
  insertRegions(db, {
      {"310000", "上海市", nullptr, 1},   {"310100", "上海市", "310000", 2},
      {"310104", "徐汇区", "310100", 3},  {"310115", "浦东新区", "310100", 3},
      {"320000", "江苏省", nullptr, 1},   {"320100", "南京市", "320000", 2},
      {"320102", "玄武区", "320100", 3},  {"320500", "苏州市", "320000", 2},
      {"320506", "吴中区", "320500", 3},  {"420000", "湖北省", nullptr, 1},
      {"420100", "武汉市", "420000", 2},  {"420106", "武昌区", "420100", 3},
      {"440106", "天河区", "440100", 3},
  });
}

}  // namespace

void seedAccountScreens(Database& db) {
  schema(db);
  // Regions are added only while 310000 is absent, so a second start adds none.
  if (!db.queryOne("SELECT 1 FROM regions WHERE code = '310000'")) moreRegions(db);
}
