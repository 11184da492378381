// "/Sign/doSign": the daily sign-in, once a day, worth five energy blocks.
#include "Routes.h"

namespace {
constexpr long long kSignInEnergy = 5;
}

void registerSignRoutes(Api& api) {
  api.getWrite("/Sign/doSign", Access::User, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    auto& db = ctx.db();
    bool signedNow = false;
    // Both steps share one transaction, so energy is added only together with the day's sign-in
    // row; signedNow is true only when the insert added a row, and an ignored insert leaves
    // power_count as it was.
    db.transaction([&] {
      signedNow = db.run("INSERT OR IGNORE INTO sign_ins (user_id, day) VALUES (?, ?)", {req.userId, ctx.today()}) == 1;
      if (signedNow) db.run("UPDATE users SET power_count = power_count + ? WHERE id = ?", {kSignInEnergy, req.userId});
    });
    if (!signedNow) return Reply::fail("今天已经签到过了");
    Reply reply = Reply::ok(nullptr, "签到成功");
    reply.code = 1;
    reply.messageDetail = "签到成功，获得" + std::to_string(kSignInEnergy) + "个能量块";
    return reply;
  });
}
