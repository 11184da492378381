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

  api.get("/Freiarbeit/FreiarbeitUnLock", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    auto& db = ctx.db();
    auto unit = TextBookCourse::parseId(req.fields.trimmed("TextBookUnitId"));
    if (!unit || !TextBookCourse::unitExists(db, *unit)) return Reply::fail("单元不存在");
    if (TextBookCourse::unitOpen(db, req.userId, *unit)) return Reply::ok(nullptr, "本单元已开放");
    if (TextBookCourse::energy(db, req.userId) < kUnitUnlockCost) {
      return Reply::fail("能量块不足，解锁本单元需要" + std::to_string(kUnitUnlockCost) + "个能量块");
    }
    db.transaction([&] {
      db.run("UPDATE users SET power_count = power_count - ? WHERE id = ?", {kUnitUnlockCost, req.userId});
      db.run("INSERT INTO unit_unlocks (user_id, unit_id, unlocked_at) VALUES (?, ?, ?)",
             {req.userId, *unit, ctx.now()});
    });
    return Reply::ok(nullptr, "解锁成功");
  });
}
