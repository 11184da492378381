// Tables of "/Region/...": the region tree, with a sample of provinces, cities and districts.
#include "Routes.h"
#include "Seed.h"

void seedRegion(Database& db) {
  // The table is created on every start; a province has no parent_code, and each city or district
  // names its parent's code.
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS regions (
  code        TEXT PRIMARY KEY,
  name        TEXT NOT NULL,
  parent_code TEXT REFERENCES regions(code),
  level       INTEGER NOT NULL          -- 1 province, 2 city, 3 district
);
)SQL");
  // The sample goes in only the first time the Region step is recorded; inserts ignore codes
  // already present, and each row is listed after its parent.
  if (!Seed::firstTime(db, "Region")) return;
  insertRegions(db, {
      {"110000", "北京市", nullptr, 1},   {"110100", "北京市", "110000", 2},
      {"110105", "朝阳区", "110100", 3},  {"110108", "海淀区", "110100", 3},
      {"440000", "广东省", nullptr, 1},   {"440100", "广州市", "440000", 2},
      {"440106", "天河区", "440100", 3},  {"440300", "深圳市", "440000", 2},
      {"440305", "南山区", "440300", 3},  {"310000", "上海市", nullptr, 1},
      {"310100", "上海市", "310000", 2},  {"310104", "徐汇区", "310100", 3},
      {"310115", "浦东新区", "310100", 3}, {"320000", "江苏省", nullptr, 1},
      {"320100", "南京市", "320000", 2},  {"320102", "玄武区", "320100", 3},
      {"320500", "苏州市", "320000", 2},  {"320506", "吴中区", "320500", 3},
      {"420000", "湖北省", nullptr, 1},   {"420100", "武汉市", "420000", 2},
      {"420106", "武昌区", "420100", 3},
  });
}
