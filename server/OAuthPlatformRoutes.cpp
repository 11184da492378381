// "/OAuthPlatform/Authorize": the demo server also plays the two outside platforms. Here the
// app's sharing SDK stand-in signs a platform user in (platform account id and its password) and
// receives a short-lived, single-use credential token for that openid, which "/Account/OAuthLogin"
// asks for (field `openToken`): an openid the caller merely names is never enough.
#include "Auth.h"
#include "LoginThrottle.h"
#include "Routes.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"

namespace {

// How long a platform credential may wait before it is used, in seconds.
constexpr long long kGrantLifetime = 600;

std::string digestOf(const std::string& token) { return Hex::lower(Digest::sha256(token)); }

// "998" / "997" are the sharing SDK's platform codes; the wire names them "QQ" / "WeChat".
std::string openTypeOfPlatform(const std::string& platform) {
  if (platform == "998") return "QQ";
  if (platform == "997") return "WeChat";
  return {};
}

// The platform's own sign-in: platform code, account id and password.
Reply authorize(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const std::string openType = openTypeOfPlatform(req.fields.trimmed("platform"));
  const std::string openid = req.fields.trimmed("openid");
  if (openType.empty()) return Reply::fail("不支持的平台");
  auto& ctx = api.context();
  const long long now = ctx.now();
  const std::string throttleKey = LoginThrottle::key("platform", openType + "|" + openid, req.clientAddress());
  if (auto wait = ctx.loginThrottle().check(throttleKey, now)) return Reply::fail(*wait);
  auto account = db.queryOne(
      "SELECT openid, nick_name, avatar, password_salt, password_hash, password_iterations"
      " FROM oauth_platform_accounts WHERE open_type = ? AND openid = ?",
      {openType, openid});
  PasswordHash stored{"0", "", Auth::passwordIterations()};
  if (account) {
    stored = {(*account)["password_salt"].get<std::string>(), (*account)["password_hash"].get<std::string>(),
              static_cast<int>((*account)["password_iterations"].get<long long>())};
  }
  const bool ok = Auth::verifyPassword(req.field("password"), stored);
  if (!account || !ok) {
    ctx.loginThrottle().failed(throttleKey, now);
    return Reply::fail("平台账号或密码错误");
  }
  ctx.loginThrottle().succeeded(throttleKey);

  const std::string token = SecureRandom::hexToken(16);
  db.transaction([&] {
    db.run("DELETE FROM oauth_grants WHERE expires_at < ?", {now});
    db.run("INSERT INTO oauth_grants (token_digest, open_type, openid, expires_at) VALUES (?, ?, ?, ?)",
           {digestOf(token), openType, openid, now + kGrantLifetime});
  });
  std::string avatar = (*account)["avatar"].get<std::string>();
  if (!avatar.empty() && avatar.front() == '/') avatar = req.baseUrl() + avatar;
  return Reply::ok(Value{{"uid", openid},
                         {"nickname", (*account)["nick_name"]},
                         {"icon", avatar},
                         {"token", token},
                         {"expires_in", kGrantLifetime}});
}

}  // namespace

void registerOAuthPlatformRoutes(Api& api) {
  api.post("/OAuthPlatform/Authorize", Access::Public,
           [&api](ApiRequest& req) { return authorize(api, req); });
}
