// "/Freiarbeit/...": free study of a unit. The first units of a textbook are free; the others
// open for the user after an unlock that costs two energy blocks.
#include "Routes.h"
#include "TextBookCourse.h"

namespace {
constexpr long long kUnitUnlockCost = 2;
}

void registerFreiarbeitRoutes(Api& api) {
  api.get("/Freiarbeit/doFreiarbeit", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    auto unit = TextBookCourse::parseId(req.fields.trimmed("TextBookUnitId"));
    if (!unit || !TextBookCourse::unitExists(db, *unit)) return Reply::fail("单元不存在");
    if (TextBookCourse::unitOpen(db, req.userId, *unit)) return Reply::ok(nullptr, "本单元已开放");
    Reply locked = Reply::ok(nullptr, "解锁本单元需要消耗" + std::to_string(kUnitUnlockCost) + "个能量块");
    locked.code = 1;
    return locked;
  });

  api.getWrite("/Freiarbeit/FreiarbeitUnLock", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    auto& db = ctx.db();
    auto unit = TextBookCourse::parseId(req.fields.trimmed("TextBookUnitId"));
    if (!unit || !TextBookCourse::unitExists(db, *unit)) return Reply::fail("单元不存在");
    // The checks and the debit are one transaction, so two unlocks at once cannot both spend
    // the same energy or both pay for the same unit.
    bool open = false, enough = true;
    db.transaction([&] {
      open = TextBookCourse::unitOpen(db, req.userId, *unit);
      if (open) return;
      enough = db.run("UPDATE users SET power_count = power_count - ? WHERE id = ? AND power_count >= ?",
                      {kUnitUnlockCost, req.userId, kUnitUnlockCost}) == 1;
      if (!enough) return;
      db.run("INSERT INTO unit_unlocks (user_id, unit_id, unlocked_at) VALUES (?, ?, ?)",
             {req.userId, *unit, ctx.now()});
    });
    if (open) return Reply::ok(nullptr, "本单元已开放");
    if (!enough) return Reply::fail("能量块不足，解锁本单元需要" + std::to_string(kUnitUnlockCost) + "个能量块");
    return Reply::ok(nullptr, "解锁成功");
  });
}
