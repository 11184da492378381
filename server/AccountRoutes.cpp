// "/Account/...": log-in with mobile, user name and the enciphered password; registration
// completed by a verification code; QQ/WeChat log-in with a platform credential (see
// OAuthPlatformRoutes.cpp). A log-in binds the request's token to the user and answers the
// user record. An unbound platform identity answers code 3 and remembers the request's token,
// so that the binding of a mobile number ("/User/UpdateMobile") can find what it completes.
#include "LoginThrottle.h"
#include "Routes.h"
#include "SmsCodes.h"
#include "UserRecord.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"

namespace {

const char* const kWrongLogin = "手机号、用户名或密码错误";

Reply login(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& auth = ctx.auth();
  if (!auth.isIssued(req.token)) return Reply::fail("访问令牌无效，请重新打开应用");

  const std::string mobile = req.fields.trimmed("Mobile");
  const std::string userName = req.fields.name("UserName");
  const std::string userType = UserRecord::userTypeOf(req.fields.trimmed("UserType"));
  const long long now = ctx.now();
  // The number the account shows may still wait for its proof (see "/User/Update").
  auto user = ctx.db().queryOne(
      "SELECT id, user_type, password_salt, password_hash, password_iterations FROM users"
      " WHERE (mobile = ? OR unverified_mobile = ?) AND user_name = ? ORDER BY mobile = ? DESC LIMIT 1",
      {mobile, mobile, userName, mobile});
  // Failures count per device (the token) and toward the account's ceiling, which holds back
  // every device but the account's own: a classmate's wrong passwords cannot lock a pupil out.
  auto& throttle = ctx.loginThrottle();
  const std::string account = mobile + "|" + userName;
  const std::string deviceKey = LoginThrottle::key("login", account, Auth::tokenDigest(req.token));
  const std::string accountKey = LoginThrottle::key("login", account, "");
  const bool ownDevice = user && auth.userBoundTo(req.token) == (*user)["id"].get<long long>();
  if (auto wait = throttle.check(deviceKey, now)) return Reply::fail(*wait);
  if (!ownDevice) {
    if (auto wait = throttle.checkAccount(accountKey, now)) return Reply::fail(*wait);
  }
  const auto password = auth.decipherPassword(req.field("Password"));
  // The hash is computed whether or not the account exists, so the answer takes as long.
  PasswordHash stored;
  if (user) {
    stored = {(*user)["password_salt"].get<std::string>(), (*user)["password_hash"].get<std::string>(),
              static_cast<int>((*user)["password_iterations"].get<long long>())};
  } else {
    stored = {"0", "", Auth::passwordIterations()};
  }
  const bool passwordOk = Auth::verifyPassword(password.value_or(""), stored);
  if (!user || !password || password->empty() || !passwordOk) {
    throttle.failed(deviceKey, now);
    throttle.accountFailed(accountKey, now);
    return Reply::fail(kWrongLogin);
  }
  throttle.succeeded(deviceKey);
  if (userType != (*user)["user_type"].get<std::string>()) {
    return Reply::fail(userType == "Teacher" ? "该账号不是老师账号" : "该账号不是学生账号");
  }

  const long long userId = (*user)["id"].get<long long>();
  auth.bindToken(req.token, userId);
  return UserRecord::okWithRecord(ctx, userId, req.baseUrl(), "登录成功");
}

// The reply code of an identity that has no mobile number bound yet.
constexpr int kNeedsBinding = 3;
const char* const kWrongCode = "验证码错误或已过期";

std::string digestOf(const std::string& token) { return Hex::lower(Digest::sha256(token)); }

// Takes a platform credential once: true when it was issued for this platform and openid, has
// not expired and had not been used.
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
  // What the platform says about its user is kept within the limits of our own fields.
  std::string nickName = UserRecord::cutToLength(req.fields.name("NickName"), UserRecord::kMaxNickName);
  // A platform name that shows nothing is no name: the user cannot change it here, so it does not
  // stop the log-in.
  if (TextRule::showsNothing(nickName)) nickName.clear();
  if (!TextRule::acceptable(nickName, TextRule::Lines::None)) {
    return Reply::fail(TextRule::oneLineRefusal(nickName, UserRecord::kNickNameOnOneLine));
  }
  const std::string avatar = UserRecord::pictureAddress(req.fields.trimmed("Avatar"));

  return inTransaction(db, [&]() -> Reply {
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
      return UserRecord::okWithRecord(ctx, userId, req.baseUrl(), "登录成功");
    }

    // Not bound yet: remember who is waiting, and answer what the binding screen keeps.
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
  });
}

Reply registerAccount(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string userName = req.fields.name("UserName");
  const std::string mobile = req.fields.trimmed("Mobile");
  const std::string regionCode = req.fields.trimmed("RegionCode");
  const std::string referrer = req.fields.trimmed("Referrer");
  std::string userType = UserRecord::userTypeOf(req.fields.trimmed("UserType"));
  if (userType.empty()) userType = "Student";
  if (userType != "Student" && userType != "Teacher") return Reply::fail("用户类型不正确");

  if (userName.empty()) return Reply::fail("请输入用户名");
  if (!TextRule::acceptable(userName, TextRule::Lines::None)) {
    return Reply::fail(TextRule::oneLineRefusal(userName, "用户名不能包含换行或制表符"));
  }
  if (utf16Length(userName) > UserRecord::kMaxUserName) return Reply::fail("用户名不能超过20个字");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  const auto password = ctx.auth().decipherPassword(req.field("Password"));
  if (!password || password->size() < UserRecord::kMinPassword) return Reply::fail("请输入6位以上密码");
  const PasswordHash hash = Auth::hashPassword(*password);

  // Checks, the code and every row of the new account in one transaction: a failure anywhere
  // leaves no half-made account and the code unused.
  return inTransaction(db, [&]() -> Reply {
    if (db.queryOne("SELECT 1 FROM users WHERE mobile = ?", {mobile})) return Reply::fail("该手机号已注册");
    if (db.queryOne("SELECT 1 FROM users WHERE user_name = ?", {userName})) return Reply::fail("该用户名已被使用");
    if (!regionCode.empty() && !db.queryOne("SELECT 1 FROM regions WHERE code = ?", {regionCode})) {
      return Reply::fail("所选地区不存在");
    }
    std::optional<long long> referrerId;
    if (!referrer.empty()) {
      auto row = db.queryOne("SELECT id FROM users WHERE referrer = ?", {referrer});
      if (!row) return Reply::fail("推荐人不存在");
      referrerId = (*row)["id"].get<long long>();
    }
    SmsCodes codes(db);
    if (!codes.consume(mobile, SmsCodes::Purpose::Register, req.fields.trimmed("SMSCode"), ctx.now())) {
      return Reply::fail(kWrongCode);
    }
    // The code proves the number: an account that only named it gives it up.
    UserRecord::takeOverMobile(db, mobile);
    const long long id = UserRecord::insert(db, userType, mobile, userName, "", "", regionCode, hash);
    if (referrerId && *referrerId != id) {
      db.run("INSERT INTO user_references (user_id, referrer_id, bound_at) VALUES (?, ?, ?)",
             {id, *referrerId, ctx.now()});
    }
    // No record comes back, but the version the account starts at does.
    Reply reply = Reply::ok(nullptr, "注册成功");
    const auto version = db.queryOne("SELECT record_version FROM users WHERE id = ?", {id});
    reply.headers.emplace_back(UserRecord::kEtagHeader, UserRecord::etag(id, longLongValue(valueFor(*version, "record_version"))));
    return reply;
  });
}

}  // namespace

void registerAccountRoutes(Api& api) {
  api.post("/Account/Login", Access::Public, [&api](ApiRequest& req) { return login(api, req); });
  api.postWrite("/Account/Register", Access::Public, [&api](ApiRequest& req) { return registerAccount(api, req); });
  api.post("/Account/OAuthLogin", Access::Public, [&api](ApiRequest& req) { return oauthLogin(api, req); });
}
