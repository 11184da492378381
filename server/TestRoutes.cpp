// "/Test/...", only with --test-hooks: what a test needs that a phone would receive elsewhere.
// "/Test/LastSmsCode" tells the last code sent to a number; "/Test/ResetLoginThrottle" forgets
// the failed log-ins counted so far (every test logs in from the loopback address).
#include "Routes.h"
#include "SmsCodes.h"

void registerTestRoutes(Api& api) {
  if (!api.context().testHooks()) return;
  api.get("/Test/LastSmsCode", Access::Public, [](ApiRequest& req) {
    auto code = SmsCodes::lastCodeFor(req.fields.trimmed("Mobile"));
    if (!code) return Reply::fail("没有发送过验证码");
    return Reply::ok(Value{{"Code", *code}});
  });
  api.get("/Test/ResetLoginThrottle", Access::Public, [&api](ApiRequest&) {
    api.context().loginThrottle().reset();
    return Reply::ok();
  });
}
