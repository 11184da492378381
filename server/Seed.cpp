#include "Seed.h"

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

void Seed::run(Database& db) {
  db.transaction([&] {
    db.script(R"SQL(
CREATE TABLE IF NOT EXISTS seed_steps (
  step    TEXT PRIMARY KEY,             -- the sample this step added
  done_at INTEGER NOT NULL
);
)SQL");
    seedAllSteps(db);
  });
}
