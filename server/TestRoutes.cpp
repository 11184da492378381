// "/Test/...": what a test needs that a phone would receive elsewhere. "/Test/LastSmsCode" tells
// the last code sent to a number (with --show-sent-codes or --test-hooks); the others answer only
// with --test-hooks: "/Test/ResetLoginThrottle" forgets
// the failed log-ins counted so far (every test logs in from the loopback address).
// "/Test/HoldSubmit" holds the next submit that closes an attempt just before its commit, until
// "/Test/ReleaseSubmit"; "/Test/HeldSubmit" tells whether one is held and how many writers wait
// behind it. "/Test/DatabaseMemory" tells the bytes the database engine holds (caches included).
#include <sqlite3.h>

#include "Routes.h"
#include "SmsCodes.h"

void registerTestRoutes(Api& api) {
  if (api.context().showSentCodes()) {
    api.get("/Test/LastSmsCode", Access::Public, [](ApiRequest& req) {
      auto code = SmsCodes::lastCodeFor(req.fields.trimmed("Mobile"));
      if (!code) return Reply::fail("没有发送过验证码");
      return Reply::ok(Value{{"Code", *code}});
    });
  }
  if (!api.context().testHooks()) return;
  api.get("/Test/ResetLoginThrottle", Access::Public, [&api](ApiRequest&) {
    api.context().loginThrottle().reset();
    return Reply::ok();
  });
  api.get("/Test/HoldSubmit", Access::Public, [&api](ApiRequest&) {
    api.context().submitHold().arm();
    return Reply::ok();
  });
  api.get("/Test/HeldSubmit", Access::Public, [&api](ApiRequest&) {
    auto& ctx = api.context();
    return Reply::ok(Value{{"Held", ctx.submitHold().holding()},
                           {"WritersWaiting", static_cast<long long>(ctx.writersWaiting())}});
  });
  api.get("/Test/DatabaseMemory", Access::Public, [](ApiRequest&) {
    return Reply::ok(Value{{"Bytes", static_cast<long long>(sqlite3_memory_used())}});
  });
  api.get("/Test/ReleaseSubmit", Access::Public, [&api](ApiRequest&) {
    api.context().submitHold().release();
    return Reply::ok();
  });
}
