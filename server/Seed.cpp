#include "Seed.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "IdempotencyKeys.h"
#include "Routes.h"

void insertRegions(Database& db, std::initializer_list<SeedRegion> regions) {
  for (const auto& r : regions) {
    db.run("INSERT OR IGNORE INTO regions (code, name, parent_code, level) VALUES (?, ?, ?, ?)",
           {std::string(r.code), std::string(r.name),
            r.parent ? SqlParam(std::string(r.parent)) : SqlParam(nullptr), r.level});
  }
}

bool Seed::firstTime(Database& db, const std::string& step) {
  return db.run("INSERT OR IGNORE INTO seed_steps (step, done_at) VALUES (?, strftime('%s', 'now'))",
                {step}) == 1;
}

namespace {

// Tables whose ids are never given again once their row is deleted: another user's new class or
// plan owner must not inherit what still names a deleted one (an open challenge attempt, a
// foot-print). Each with the largest id that rows of other tables may still name.
struct LastingIds {
  const char* table;
  const char* otherTable;      // may be missing in an old database
  const char* namedElsewhere;  // SELECT ... AS n FROM otherTable
};
const LastingIds kLastingIds[] = {
    {"classes", "challenge_attempts", "SELECT COALESCE(MAX(class_id), 0) AS n FROM challenge_attempts"},
    {"my_textbooks", "footprints",
     "SELECT COALESCE(MAX(CAST(class_textbook_or_my_textbook AS INTEGER)), 0) AS n FROM footprints"},
};

std::optional<std::string> tableSql(Database& db, const char* table) {
  auto row = db.queryOne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)});
  if (!row) return std::nullopt;
  return stringValue(valueFor(*row, "sql"));
}

bool reusesIds(Database& db, const char* table) {
  auto sql = tableSql(db, table);
  return sql && sql->find("AUTOINCREMENT") == std::string::npos;
}

// The definition `sql` of `table` ("CREATE TABLE table ..." or "CREATE TABLE \"table\" ...")
// as the definition of `name`.
std::string renamed(const std::string& sql, const std::string& table, const std::string& name) {
  for (const std::string& head : {"CREATE TABLE " + table, "CREATE TABLE \"" + table + "\""}) {
    if (sql.starts_with(head)) return "CREATE TABLE " + name + sql.substr(head.size());
  }
  return sql;
}

// The definition with its first "id <blanks> INTEGER PRIMARY KEY" made AUTOINCREMENT.
std::string withLastingKey(std::string sql) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const std::string_view key = "INTEGER PRIMARY KEY";
  for (std::size_t at = sql.find("id"); at != std::string::npos; at = sql.find("id", at + 1)) {
    if (at > 0 && word(sql[at - 1])) continue;
    std::size_t after = at + 2;
    if (after >= sql.size() || !blank(sql[after])) continue;
    while (after < sql.size() && blank(sql[after])) ++after;
    if (std::string_view(sql).substr(after, key.size()) != key) continue;
    sql.insert(after + key.size(), " AUTOINCREMENT");
    return sql;
  }
  return sql;
}

// Rebuilds a table made with a plain integer key under the same definition with a lasting one,
// rows and ids kept; the seed steps then make its indexes again. Foreign keys must be off.
void keepIdsForGood(Database& db, const LastingIds& t) {
  const std::string table = t.table, rekeyed = table + "_rekeyed";
  std::string sql = *tableSql(db, t.table);
  sql = renamed(sql, table, rekeyed);
  sql = withLastingKey(sql);
  db.script(sql.c_str());
  const std::string move = "INSERT INTO " + rekeyed + " SELECT * FROM " + table + "; DROP TABLE " + table +
                           "; ALTER TABLE " + rekeyed + " RENAME TO " + table + ";";
  db.script(move.c_str());
  // The sequence starts past every id the table had, as far as rows of other tables still tell.
  long long named = 0;
  if (tableSql(db, t.otherTable)) named = longLongValue(valueFor(*db.queryOne(t.namedElsewhere), "n"));
  db.run("INSERT INTO sqlite_sequence (name, seq) SELECT ?, 0 WHERE NOT EXISTS"
         " (SELECT 1 FROM sqlite_sequence WHERE name = ?)",
         {table, table});
  db.run("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?", {named, table});
}

}  // namespace

void Seed::run(Database& db) {
  // A table is rebuilt with foreign keys off (rows of other tables name it meanwhile), which
  // SQLite allows only outside a transaction; the check before the commit finds any row left
  // naming nothing.
  bool rekeying = false;
  for (const auto& t : kLastingIds) rekeying = rekeying || reusesIds(db, t.table);
  if (rekeying) db.script("PRAGMA foreign_keys = OFF;");
  try {
    db.transaction([&] {
      db.script(R"SQL(
CREATE TABLE IF NOT EXISTS seed_steps (
  step    TEXT PRIMARY KEY,             -- the sample this step added
  done_at INTEGER NOT NULL
);
)SQL");
      IdempotencyKeys::createSchema(db);
      for (const auto& t : kLastingIds) {
        if (reusesIds(db, t.table)) keepIdsForGood(db, t);
      }
      seedAllSteps(db);
      if (rekeying && !db.query("PRAGMA foreign_key_check").empty()) {
        throw std::runtime_error("rows name a missing row after the ids were made lasting");
      }
    });
  } catch (...) {
    if (rekeying) db.script("PRAGMA foreign_keys = ON;");
    throw;
  }
  if (rekeying) db.script("PRAGMA foreign_keys = ON;");
}
