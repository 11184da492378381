// "/Token/Access_Token": a signed request (timestamp, nonce, appid, signature) gets a new token.
// Each client address may ask a limited number of times an hour (the signing secret ships with
// every app, so a signature proves little): past it the request is refused and nothing is written.
#include "Routes.h"

void registerTokenRoutes(Api& api) {
  api.get("/Token/Access_Token", Access::Public, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    const long long now = ctx.now();
    if (!ctx.tokenRate().take(req.clientAddress(), now)) return Reply::fail("请求过于频繁，请稍后再试");
    // The nonce and the token are written together.
    return inTransaction(ctx.db(), [&]() -> Reply {
      if (auto refusal = ctx.auth().checkTokenRequest(req.field("timestamp"), req.field("nonce"),
                                                      req.field("appid"), req.field("signature"), now)) {
        return Reply::fail(*refusal);
      }
      return Reply::ok(Value{{"access_token", ctx.auth().issueToken(now)}});
    });
  });
}
