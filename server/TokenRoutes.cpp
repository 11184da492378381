// "/Token/Access_Token": a signed request (timestamp, nonce, appid, signature) gets a new token.
#include "Routes.h"

void registerTokenRoutes(Api& api) {
  api.get("/Token/Access_Token", Access::Public, [&api](ApiRequest& req) {
    auto& ctx = api.context();
    const long long now = ctx.now();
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
