// QQ / WeChat log-in.
//
// The demo server also plays the two outside platforms: "/OAuthPlatform/Authorize" is where the
// app's sharing SDK stand-in signs a platform user in (platform account id and its password) and
// receives a short-lived, single-use credential token for that openid. "/Account/OAuthLogin"
// accepts an identity only together with such a token (field `openToken`): an openid the caller
// merely names is never enough. An identity bound to an account logs that account in; an unbound
// one answers code 3 and remembers the request's token, so that the binding of a mobile number
// can find which platform identity it completes.
#include "Auth.h"
#include "Routes.h"
#include "UserRecord.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"

namespace {

// How long a platform credential may wait before it is used, in seconds.
constexpr long long kGrantLifetime = 600;
// The reply code of an identity that has no mobile number bound yet.
constexpr int kNeedsBinding = 3;

std::string digestOf(const std::string& token) { return Hex::lower(Digest::sha256(token)); }

// "998" / "997" are the sharing SDK's platform codes; the wire names them "QQ" / "WeChat".
std::string openTypeOfPlatform(const std::string& platform) {
  if (platform == "998") return "QQ";
  if (platform == "997") return "WeChat";
  return {};
}

void oauthSchema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS oauth_platform_accounts (
  open_type           TEXT NOT NULL CHECK (open_type IN ('QQ', 'WeChat')),
  openid              TEXT NOT NULL,
  nick_name           TEXT NOT NULL DEFAULT '',
  avatar              TEXT NOT NULL DEFAULT '',
  password_salt       TEXT NOT NULL,
  password_hash       TEXT NOT NULL,
  password_iterations INTEGER NOT NULL,
  PRIMARY KEY (open_type, openid)
);
CREATE TABLE IF NOT EXISTS oauth_grants (
  token_digest TEXT PRIMARY KEY,      -- SHA-256 of the credential token
  open_type    TEXT NOT NULL,
  openid       TEXT NOT NULL,
  expires_at   INTEGER NOT NULL,
  used         INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS oauth_identities (
  open_type            TEXT NOT NULL,
  openid               TEXT NOT NULL,
  user_id              INTEGER REFERENCES users(id) ON DELETE SET NULL,
  user_type            TEXT NOT NULL DEFAULT '',
  nick_name            TEXT NOT NULL DEFAULT '',
  avatar               TEXT NOT NULL DEFAULT '',
  pending_token_digest TEXT,          -- the app token of the log-in that still waits for a binding
  PRIMARY KEY (open_type, openid)
);
)SQL");
}

// Two platform users: a QQ user already bound to the demo pupil, and a WeChat user that has
// never logged in (its first log-in asks for a mobile number).
void oauthSample(Database& db) {
  struct PlatformAccount {
    const char* openType;
    const char* openid;
    const char* nickName;
    const char* avatar;
    const char* password;
    long long boundUser;  // 0: not bound
    const char* userType;
  };
  const PlatformAccount accounts[] = {
      {"QQ", "qq-xiaoming-1001", "QQ小明", "/media/avatar/qq-xiaoming-1001.png", "qq123456", 1001, "Student"},
      {"WeChat", "wx-newpupil-01", "微信新同学", "/media/avatar/wx-newpupil-01.png", "wx123456", 0, ""},
  };
  for (const auto& a : accounts) {
    const PasswordHash h = Auth::hashPassword(a.password);
    db.run(
        "INSERT INTO oauth_platform_accounts (open_type, openid, nick_name, avatar, password_salt,"
        " password_hash, password_iterations) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::string(a.openType), std::string(a.openid), std::string(a.nickName), std::string(a.avatar),
         h.saltHex, h.hashHex, static_cast<long long>(h.iterations)});
    if (a.boundUser != 0) {
      db.run(
          "INSERT INTO oauth_identities (open_type, openid, user_id, user_type, nick_name, avatar)"
          " VALUES (?, ?, ?, ?, ?, ?)",
          {std::string(a.openType), std::string(a.openid), a.boundUser, std::string(a.userType),
           std::string(a.nickName), std::string(a.avatar)});
    }
  }
}

// The platform's own sign-in: platform code, account id and password.
Reply authorize(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const std::string openType = openTypeOfPlatform(req.fields.trimmed("platform"));
  const std::string openid = req.fields.trimmed("openid");
  if (openType.empty()) return Reply::fail("不支持的平台");
  auto account = db.queryOne(
      "SELECT openid, nick_name, avatar, password_salt, password_hash, password_iterations"
      " FROM oauth_platform_accounts WHERE open_type = ? AND openid = ?",
      {openType, openid});
  PasswordHash stored{"0", "", Auth::kPasswordIterations};
  if (account) {
    stored = {(*account)["password_salt"].get<std::string>(), (*account)["password_hash"].get<std::string>(),
              static_cast<int>((*account)["password_iterations"].get<long long>())};
  }
  const bool ok = Auth::verifyPassword(req.field("password"), stored);
  if (!account || !ok) return Reply::fail("平台账号或密码错误");

  const std::string token = SecureRandom::hexToken(16);
  const long long now = api.context().now();
  db.run("DELETE FROM oauth_grants WHERE expires_at < ?", {now});
  db.run("INSERT INTO oauth_grants (token_digest, open_type, openid, expires_at) VALUES (?, ?, ?, ?)",
         {digestOf(token), openType, openid, now + kGrantLifetime});
  std::string avatar = (*account)["avatar"].get<std::string>();
  if (!avatar.empty() && avatar.front() == '/') avatar = req.baseUrl() + avatar;
  return Reply::ok(Value{{"uid", openid},
                         {"nickname", (*account)["nick_name"]},
                         {"icon", avatar},
                         {"token", token},
                         {"expires_in", kGrantLifetime}});
}

// Takes the credential once: true when it was issued for this platform and openid, has not
// expired and had not been used.
bool redeemGrant(Database& db, const std::string& token, const std::string& openType,
                 const std::string& openid, long long now) {
  if (token.empty() || openid.empty()) return false;
  auto grant = db.queryOne(
      "SELECT open_type, openid, expires_at, used FROM oauth_grants WHERE token_digest = ?",
      {digestOf(token)});
  if (!grant) return false;
  if ((*grant)["used"].get<long long>() != 0) return false;
  if ((*grant)["expires_at"].get<long long>() < now) return false;
  if ((*grant)["open_type"].get<std::string>() != openType) return false;
  if ((*grant)["openid"].get<std::string>() != openid) return false;
  db.run("UPDATE oauth_grants SET used = 1 WHERE token_digest = ?", {digestOf(token)});
  return true;
}

Reply oauthLogin(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  if (!ctx.auth().isIssued(req.token)) return Reply::fail("访问令牌无效，请重新打开应用");

  const std::string openType = req.fields.trimmed("openType");
  const std::string openid = req.fields.trimmed("openid");
  const std::string userType = UserRecord::userTypeOf(req.fields.trimmed("UserType"));
  if (openType != "QQ" && openType != "WeChat") return Reply::fail("不支持的登录方式");
  if (!redeemGrant(db, req.field("openToken"), openType, openid, ctx.now())) {
    return Reply::fail("第三方授权无效，请重新授权");
  }

  auto identity = db.queryOne(
      "SELECT user_id FROM oauth_identities WHERE open_type = ? AND openid = ?", {openType, openid});
  if (identity && !(*identity)["user_id"].is_null()) {
    const long long userId = (*identity)["user_id"].get<long long>();
    auto user = db.queryOne("SELECT user_type FROM users WHERE id = ?", {userId});
    if (!user) return Reply::fail("账号不存在");
    if (!userType.empty() && userType != (*user)["user_type"].get<std::string>()) {
      return Reply::fail(userType == "Teacher" ? "该账号不是老师账号" : "该账号不是学生账号");
    }
    ctx.auth().bindToken(req.token, userId);
    return Reply::ok(*UserRecord::build(ctx, userId, req.baseUrl()), "登录成功");
  }

  // Not bound yet: remember who is waiting, and answer what the binding screen keeps.
  const std::string nickName = req.field("NickName");
  const std::string avatar = req.field("Avatar");
  db.run(
      "INSERT INTO oauth_identities (open_type, openid, user_id, user_type, nick_name, avatar,"
      " pending_token_digest) VALUES (?, ?, NULL, ?, ?, ?, ?)"
      " ON CONFLICT (open_type, openid) DO UPDATE SET user_type = excluded.user_type,"
      " nick_name = excluded.nick_name, avatar = excluded.avatar,"
      " pending_token_digest = excluded.pending_token_digest",
      {openType, openid, userType, nickName, avatar, digestOf(req.token)});
  Reply reply;
  reply.code = kNeedsBinding;
  reply.message = "请先绑定手机号";
  reply.data = Value{{"UserId", ""},       {"UserName", ""}, {"NickName", nickName},
                     {"Avatar", avatar},    {"Mobile", ""},   {"PowerCount", 0},
                     {"RegionName", ""},    {"RegionCode", ""}, {"Referrer", ""},
                     {"ReferrerQrCode", ""}, {"TodaySigned", 0}, {"UserType", userType}};
  return reply;
}

}  // namespace

void registerOAuthRoutes(Api& api) {
  auto& db = api.context().db();
  db.transaction([&] {
    oauthSchema(db);
    if (!db.queryOne("SELECT 1 FROM oauth_platform_accounts LIMIT 1")) oauthSample(db);
  });
  api.post("/OAuthPlatform/Authorize", Access::Public,
           [&api](ApiRequest& req) { return authorize(api, req); });
  api.post("/Account/OAuthLogin", Access::Public, [&api](ApiRequest& req) { return oauthLogin(api, req); });
}
