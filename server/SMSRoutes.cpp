// "/SMS/Send" and "/SMS/CheckVerificationCode": verification codes by text message or voice call.
// Sends are limited per number and purpose (SmsCodes) and per client address and hour.
#include "Routes.h"
#include "SmsCodes.h"

namespace {

Reply send(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  const std::string mobile = req.fields.trimmed("Mobile");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  auto type = SmsCodes::parseType(req.fields.trimmed("Type"));
  if (!type) return Reply::fail("验证码类型不正确");

  auto& db = ctx.db();
  // A number an account only named without a code does not stop its registration (which takes
  // it over), but can be used for a password reset of that account.
  const bool registered = db.queryOne("SELECT 1 FROM users WHERE mobile = ?", {mobile}).has_value();
  const bool named = db.queryOne("SELECT 1 FROM users WHERE unverified_mobile = ?", {mobile}).has_value();
  if (type->purpose == SmsCodes::Purpose::Register && registered) return Reply::fail("该手机号已注册");
  if (type->purpose == SmsCodes::Purpose::ResetPassword && !registered && !named) return Reply::fail("该手机号未注册");

  if (!ctx.codeSendRate().take(req.clientAddress(), ctx.now())) return Reply::fail("获取验证码过于频繁，请稍后再试");
  SmsCodes codes(db);
  return inTransaction(db, [&]() -> Reply {
    if (auto refusal = codes.send(mobile, *type, ctx.now())) return Reply::fail(*refusal);
    return Reply::ok(nullptr, type->voice ? "语音验证码已发送，请注意接听来电" : "验证码已发送，请注意查收短信");
  });
}

Reply check(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  const std::string mobile = req.fields.trimmed("Mobile");
  auto type = SmsCodes::parseType(req.fields.trimmed("Type"));
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  if (!type) return Reply::fail("验证码类型不正确");
  SmsCodes codes(ctx.db());
  if (!codes.check(mobile, type->purpose, req.fields.trimmed("SMSCode"), ctx.now())) {
    return Reply::fail("验证码错误或已过期");
  }
  return Reply::ok(nullptr, "验证码正确");
}

}  // namespace

void registerSMSRoutes(Api& api) {
  api.getWrite("/SMS/Send", Access::Public, [&api](ApiRequest& req) { return send(api, req); });
  api.get("/SMS/CheckVerificationCode", Access::Public, [&api](ApiRequest& req) { return check(api, req); });
}
