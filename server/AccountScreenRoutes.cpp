// "/Account/Register", "/User/FindPwd" and "/User/UpdateMobile": the three paths that a
// verification code completes. Each checks its code again and uses it up.
#include "AccountScreens.h"
#include "SmsCodes.h"
#include "UserRecord.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"
#include "foundation/Value.h"

namespace {

// Registration and password reset both refuse a password shorter than this, once decipherPassword
// has read it.
constexpr std::size_t kMinPassword = 6;
constexpr std::size_t kMaxUserName = 20;
// Each of the three routes gives this one refusal when consume does not accept the code.
const char* const kWrongCode = "验证码错误或已过期";

// The referral id of a new account, from its row id.
std::string referralIdFor(long long userId) { return "KP" + std::to_string(userId); }

// The account is inserted first and its referral id written in a second statement, because that id
// comes from the row id, which is known only after the insert: row 1001 gets "KP1001".
long long insertUser(Database& db, const std::string& userType, const std::string& mobile,
                     const std::string& userName, const std::string& nickName, const std::string& avatar,
                     const std::string& regionCode, const std::string& password) {
  const PasswordHash h = Auth::hashPassword(password);
  db.run(
      "INSERT INTO users (user_type, mobile, user_name, nick_name, avatar, region_code, password_salt,"
      " password_hash, password_iterations) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {userType, mobile, userName, nickName, avatar, regionCode, h.saltHex, h.hashHex,
       static_cast<long long>(h.iterations)});
  const long long id = db.lastInsertId();
  db.run("UPDATE users SET referrer = ? WHERE id = ?", {referralIdFor(id), id});
  return id;
}

Reply registerAccount(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string userName = req.fields.trimmed("UserName");
  const std::string mobile = req.fields.trimmed("Mobile");
  const std::string regionCode = req.fields.trimmed("RegionCode");
  const std::string referrer = req.fields.trimmed("Referrer");
  std::string userType = UserRecord::userTypeOf(req.fields.trimmed("UserType"));
  // An empty result becomes Student, and any type other than the two is refused before anything
  // else is looked up.
  if (userType.empty()) userType = "Student";
  if (userType != "Student" && userType != "Teacher") return Reply::fail("用户类型不正确");

  if (userName.empty()) return Reply::fail("请输入用户名");
  if (utf16Length(userName) > kMaxUserName) return Reply::fail("用户名不能超过20个字");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  const auto password = ctx.auth().decipherPassword(req.field("Password"));
  if (!password || password->size() < kMinPassword) return Reply::fail("请输入6位以上密码");
  // Mobile and user name must both be unused. These checks, and the region and referrer checks,
  // all run before consume, so a request refused for any of them leaves the code unspent.
  if (db.queryOne("SELECT 1 FROM users WHERE mobile = ?", {mobile})) return Reply::fail("该手机号已注册");
  if (db.queryOne("SELECT 1 FROM users WHERE user_name = ?", {userName})) return Reply::fail("该用户名已被使用");
  // An empty region code is allowed and stored empty; a region code that is given must exist in
  // regions.
  if (!regionCode.empty() && !db.queryOne("SELECT 1 FROM regions WHERE code = ?", {regionCode})) {
    return Reply::fail("所选地区不存在");
  }
  std::optional<long long> referrerId;
  if (!referrer.empty()) {
    // The field is matched against users.referrer, which insertUser fills with each account's own
    // referral id, so naming account 1001 means sending "KP1001".
    auto row = db.queryOne("SELECT id, mobile FROM users WHERE referrer = ?", {referrer});
    if (!row) return Reply::fail("推荐人不存在");
    referrerId = (*row)["id"].get<long long>();
  }
  SmsCodes codes(db);
  if (!codes.consume(mobile, SmsCodes::Purpose::Register, req.fields.trimmed("SMSCode"), ctx.now())) {
    return Reply::fail(kWrongCode);
  }

  const long long id = insertUser(db, userType, mobile, userName, "", "", regionCode, *password);
  // user_id is the primary key of user_references, so a new account gets exactly one referrer row.
  if (referrerId && *referrerId != id) {
    db.run("INSERT INTO user_references (user_id, referrer_id, bound_at) VALUES (?, ?, ?)",
           {id, *referrerId, ctx.now()});
  }
  return Reply::ok(nullptr, "注册成功");
}

Reply findPassword(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string account = req.fields.trimmed("UserAccount");
  const std::string mobile = req.fields.trimmed("Mobile");
  if (account.empty()) return Reply::fail("请输入用户名");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  const auto password = ctx.auth().decipherPassword(req.field("Password"));
  if (!password || password->size() < kMinPassword) return Reply::fail("请输入6位以上新密码");
  // The user name and mobile must belong to the same row, and this runs before consume, so a
  // mismatch leaves the code unspent.
  auto user = db.queryOne("SELECT id FROM users WHERE mobile = ? AND user_name = ?", {mobile, account});
  if (!user) return Reply::fail("用户名与手机号不匹配");
  SmsCodes codes(db);
  if (!codes.consume(mobile, SmsCodes::Purpose::ResetPassword, req.fields.trimmed("SMSCode"), ctx.now())) {
    return Reply::fail(kWrongCode);
  }
  // Salt, hash and iteration count are written in one statement, so the stored three come from one
  // hashPassword call.
  const PasswordHash h = Auth::hashPassword(*password);
  db.run("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ? WHERE id = ?",
         {h.saltHex, h.hashHex, static_cast<long long>(h.iterations), (*user)["id"].get<long long>()});
  return Reply::ok(nullptr, "密码修改成功");
}

// Completes a QQ/WeChat log-in that waits for a mobile number: the identity whose log-in
// used this request's token is bound to the account of that number (made when there is none).
Reply updateMobile(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  // The route is open without a log-in, yet it needs the token of the platform log-in that waits
  // for a number.
  if (req.token.empty()) return Reply::fail("请先登录");
  const std::string mobile = req.fields.trimmed("Mobile");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  // Pending identities keep only the lowercase hex SHA-256 of the token, so the lookup compares
  // digests, not tokens.
  const std::string tokenDigest = Hex::lower(Digest::sha256(req.token));
  // Without the oauth_identities table no identity can be pending, and the reply is the same as
  // when none matches.
  if (!db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'oauth_identities'")) {
    return Reply::fail("没有待绑定的第三方账号，请重新登录");
  }
  auto identity = db.queryOne(
      "SELECT open_type, openid, user_type, nick_name, avatar FROM oauth_identities"
      " WHERE pending_token_digest = ? AND user_id IS NULL",
      {tokenDigest});
  if (!identity) return Reply::fail("没有待绑定的第三方账号，请重新登录");
  SmsCodes codes(db);
  if (!codes.consume(mobile, SmsCodes::Purpose::BindMobile, req.fields.trimmed("SMSCode"), ctx.now())) {
    return Reply::fail(kWrongCode);
  }

  // The column defaults to an empty string, which is read as Student, as in registration.
  std::string userType = (*identity)["user_type"].get<std::string>();
  if (userType.empty()) userType = "Student";
  long long userId = 0;
  // An account that already has this number is reused only when its type matches the identity's;
  // otherwise the refusal names the type it was registered as.
  if (auto user = db.queryOne("SELECT id, user_type FROM users WHERE mobile = ?", {mobile})) {
    if ((*user)["user_type"].get<std::string>() != userType) {
      return Reply::fail(userType == "Teacher" ? "该手机号已注册为学生账号" : "该手机号已注册为老师账号");
    }
    userId = (*user)["id"].get<long long>();
  } else {
    // A NickName field takes precedence over the nickname that the identity carried.
    std::string nick = req.fields.trimmed("NickName");
    if (nick.empty()) nick = (*identity)["nick_name"].get<std::string>();
    // A new account for the platform user: its user name is the mobile number, its password a
    // random one (the user logs in with QQ/WeChat, or sets one with the password reset).
    userId = insertUser(db, userType, mobile, mobile, nick, (*identity)["avatar"].get<std::string>(), "",
                        SecureRandom::hexToken(16));
  }
  // Binding clears the pending digest, so the same token cannot bind the identity again; open_type
  // and openid together are the table's primary key.
  db.run(
      "UPDATE oauth_identities SET user_id = ?, pending_token_digest = NULL"
      " WHERE open_type = ? AND openid = ?",
      {userId, (*identity)["open_type"].get<std::string>(), (*identity)["openid"].get<std::string>()});
  ctx.auth().bindToken(req.token, userId);
  return Reply::ok(*UserRecord::build(ctx, userId, req.baseUrl()), "绑定成功");
}

}  // namespace

void registerAccountScreenRoutes(Api& api) {
  // Each lambda holds api by reference, so the Api must outlive the server's routes.
  api.post("/Account/Register", Access::Public, [&api](ApiRequest& req) { return registerAccount(api, req); });
  api.post("/User/FindPwd", Access::Public, [&api](ApiRequest& req) { return findPassword(api, req); });
  api.post("/User/UpdateMobile", Access::Public, [&api](ApiRequest& req) { return updateMobile(api, req); });
}
