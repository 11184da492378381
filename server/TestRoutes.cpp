// "/Test/...", only with --test-hooks: what a test needs that a phone would receive elsewhere.
// "/Test/LastSmsCode" tells the last code sent to a number.
#include "Routes.h"
#include "SmsCodes.h"

void registerTestRoutes(Api& api) {
  if (!api.context().testHooks()) return;
  api.get("/Test/LastSmsCode", Access::Public, [](ApiRequest& req) {
    auto code = SmsCodes::lastCodeFor(req.fields.trimmed("Mobile"));
    if (!code) return Reply::fail("没有发送过验证码");
    return Reply::ok(Value{{"Code", *code}});
  });
}
