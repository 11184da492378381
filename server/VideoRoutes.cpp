// "/Video/...": lesson videos that cost energy blocks. A video whose energy cost is above 0 asks
// to be unlocked (code 1) until the user has unlocked it; the unlock debits the energy and
// records the unlock in one transaction.
#include "Routes.h"

namespace {

constexpr int kAskToUnlock = 1;

// The energy cost of the video, none when there is no such video.
std::optional<long long> videoCost(Database& db, const std::string& id) {
  if (id.empty()) return std::nullopt;
  auto row = db.queryOne("SELECT energy_cost FROM videos WHERE id = ?", {id});
  if (!row) return std::nullopt;
  return (*row)["energy_cost"].get<long long>();
}

bool unlocked(Database& db, long long userId, const std::string& id) {
  return db.queryOne("SELECT 1 FROM video_unlocks WHERE user_id = ? AND video_id = ?", {userId, id}).has_value();
}

}  // namespace

void seedVideo(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS video_unlocks (
  user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  video_id    TEXT NOT NULL,
  cost        INTEGER NOT NULL,
  unlocked_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, video_id)
);
)SQL");
}

void registerVideoRoutes(Api& api) {
  api.get("/Video/playVideo", Access::User, [&api](ApiRequest& req) {
    auto& db = api.context().db();
    const std::string id = req.fields.trimmed("Video");
    auto cost = videoCost(db, id);
    if (!cost) return Reply::fail("视频不存在");
    if (*cost > 0 && !unlocked(db, req.userId, id)) {
      Reply ask = Reply::ok(nullptr, "观看当前视频需要消耗" + std::to_string(*cost) + "个能量块");
      ask.code = kAskToUnlock;
      return ask;
    }
    return Reply::ok(nullptr, "可以观看");
  });

  api.getWrite("/Video/VideoUnlock", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    auto& db = ctx.db();
    const std::string id = req.fields.trimmed("Video");
    auto cost = videoCost(db, id);
    if (!cost) return Reply::fail("视频不存在");
    bool enough = true;
    db.transaction([&] {
      if (*cost <= 0 || unlocked(db, req.userId, id)) return;
      // The debit only happens when the energy suffices, inside the same transaction as the record.
      if (db.run("UPDATE users SET power_count = power_count - ? WHERE id = ? AND power_count >= ?",
                 {*cost, req.userId, *cost}) != 1) {
        enough = false;
        return;
      }
      db.run("INSERT INTO video_unlocks (user_id, video_id, cost, unlocked_at) VALUES (?, ?, ?, ?)",
             {req.userId, id, *cost, ctx.now()});
    });
    if (!enough) return Reply::fail("能量块不足，观看当前视频需要" + std::to_string(*cost) + "个能量块");
    return Reply::ok(nullptr, "解锁成功");
  });
}
