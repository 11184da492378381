// "/User/...": the energy-block count, the password reset and the mobile binding that a
// verification code completes, and the personal centre (avatar, profile, referral). All but the
// reset and the binding act on the token's user.
#include "Routes.h"
#include "SmsCodes.h"
#include "UserRecord.h"
#include "crypto/Base64.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "crypto/SecureRandom.h"

namespace {

constexpr std::size_t kMaxAvatarBytes = 1024 * 1024;
const char* const kWrongCode = "验证码错误或已过期";

Reply findPassword(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string account = req.fields.trimmed("UserAccount");
  const std::string mobile = req.fields.trimmed("Mobile");
  if (account.empty()) return Reply::fail("请输入用户名");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  const auto password = ctx.auth().decipherPassword(req.field("Password"));
  if (!password || password->size() < UserRecord::kMinPassword) return Reply::fail("请输入6位以上新密码");
  const PasswordHash h = Auth::hashPassword(*password);
  return inTransaction(db, [&]() -> Reply {
    auto user = db.queryOne(
        "SELECT id, mobile, unverified_mobile FROM users WHERE (mobile = ? OR unverified_mobile = ?)"
        " AND user_name = ? ORDER BY mobile = ? DESC LIMIT 1",
        {mobile, mobile, account, mobile});
    if (!user) return Reply::fail("用户名与手机号不匹配");
    SmsCodes codes(db);
    if (!codes.consume(mobile, SmsCodes::Purpose::ResetPassword, req.fields.trimmed("SMSCode"), ctx.now())) {
      return Reply::fail(kWrongCode);
    }
    const long long userId = (*user)["id"].get<long long>();
    db.run("UPDATE users SET password_salt = ?, password_hash = ?, password_iterations = ? WHERE id = ?",
           {h.saltHex, h.hashHex, static_cast<long long>(h.iterations), userId});
    // The code has proven the number the account only named so far.
    if ((*user)["unverified_mobile"].get<std::string>() == mobile) {
      db.run("UPDATE users SET mobile = ?, unverified_mobile = '' WHERE id = ?", {mobile, userId});
    }
    // Whoever held a token of the old password is logged out everywhere but at the log-in.
    ctx.auth().endTokensOf(userId);
    return Reply::ok(nullptr, "密码修改成功");
  });
}

// Completes a QQ/WeChat log-in that waits for a mobile number: the identity whose log-in
// used this request's token is bound to the account of that number (made when there is none).
Reply updateMobile(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  if (req.token.empty()) return Reply::fail("请先登录");
  const std::string mobile = req.fields.trimmed("Mobile");
  if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
  if (const std::string nick = req.fields.name("NickName"); !TextRule::acceptable(nick, TextRule::Lines::None)) {
    return Reply::fail(TextRule::oneLineRefusal(nick, UserRecord::kNickNameOnOneLine));
  }
  const std::string tokenDigest = Hex::lower(Digest::sha256(req.token));
  // A new account's password is random (the user logs in with QQ/WeChat, or sets one with the
  // password reset); hashed before the transaction.
  const PasswordHash randomPassword = Auth::hashPassword(SecureRandom::hexToken(16));
  return inTransaction(db, [&]() -> Reply {
    auto identity = db.queryOne(
        "SELECT open_type, openid, user_type, nick_name, avatar FROM oauth_identities"
        " WHERE pending_token_digest = ? AND user_id IS NULL",
        {tokenDigest});
    if (!identity) return Reply::fail("没有待绑定的第三方账号，请重新登录");
    SmsCodes codes(db);
    if (!codes.consume(mobile, SmsCodes::Purpose::BindMobile, req.fields.trimmed("SMSCode"), ctx.now())) {
      return Reply::fail(kWrongCode);
    }

    std::string userType = (*identity)["user_type"].get<std::string>();
    if (userType.empty()) userType = "Student";
    long long userId = 0;
    // Only an account that proved the number owns it; one that merely named it gives it up.
    if (auto user = db.queryOne("SELECT id, user_type FROM users WHERE mobile = ?", {mobile})) {
      if ((*user)["user_type"].get<std::string>() != userType) {
        return Reply::fail(userType == "Teacher" ? "该手机号已注册为学生账号" : "该手机号已注册为老师账号");
      }
      userId = (*user)["id"].get<long long>();
    } else {
      UserRecord::takeOverMobile(db, mobile);
      std::string nick = UserRecord::cutToLength(req.fields.name("NickName"), UserRecord::kMaxNickName);
      if (nick.empty()) nick = (*identity)["nick_name"].get<std::string>();
      // A new account for the platform user: its user name is the mobile number.
      userId = UserRecord::insert(db, userType, mobile, mobile, nick,
                                  UserRecord::pictureAddress((*identity)["avatar"].get<std::string>()), "",
                                  randomPassword);
    }
    db.run(
        "UPDATE oauth_identities SET user_id = ?, pending_token_digest = NULL"
        " WHERE open_type = ? AND openid = ?",
        {userId, (*identity)["open_type"].get<std::string>(), (*identity)["openid"].get<std::string>()});
    ctx.auth().bindToken(req.token, userId);
    return UserRecord::okWithRecord(ctx, userId, req.baseUrl(), "绑定成功");
  });
}

// A JPEG starts with a start-of-image marker followed by another marker, and ends with an
// end-of-image marker.
bool looksLikeJpeg(const std::string& bytes) {
  if (bytes.size() < 4) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = bytes.size();
  return b(0) == 0xFF && b(1) == 0xD8 && b(2) == 0xFF && b(n - 2) == 0xFF && b(n - 1) == 0xD9;
}

Reply updateAvatar(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const std::string text = req.field("Avatar");
  if (text.empty()) return Reply::fail("请选择头像图片");
  if (text.size() > (kMaxAvatarBytes + 2) / 3 * 4) return Reply::fail("头像图片不能超过1MB");
  auto bytes = Base64::decode(text);
  if (!bytes) return Reply::fail("头像图片格式不正确");
  if (bytes->size() > kMaxAvatarBytes) return Reply::fail("头像图片不能超过1MB");
  if (!looksLikeJpeg(*bytes)) return Reply::fail("头像图片格式不正确");

  const std::string name = SecureRandom::hexToken(12) + ".jpg";
  const std::string path = "/media/upload/avatar/" + name;
  // Only the current picture is kept.
  return inTransaction(db, [&]() -> Reply {
    db.run("DELETE FROM avatar_uploads WHERE user_id = ?", {req.userId});
    db.run("INSERT INTO avatar_uploads (name, user_id, data, created_at) VALUES (?, ?, ?, ?)",
           {name, req.userId, text, api.context().now()});
    db.run("UPDATE users SET avatar = ? WHERE id = ?", {path, req.userId});
    return Reply::ok(req.baseUrl() + path, "修改头像成功");
  });
}

Reply updateProfile(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string nick = req.fields.name("NickName");
  const std::string mobile = req.fields.trimmed("Mobile");
  if (req.fields.has("NickName")) {
    if (nick.empty()) return Reply::fail("昵称不能为空");
    if (!TextRule::acceptable(nick, TextRule::Lines::None)) {
      return Reply::fail(TextRule::oneLineRefusal(nick, UserRecord::kNickNameOnOneLine));
    }
    if (utf16Length(nick) > UserRecord::kMaxNickName) return Reply::fail("昵称不能超过20个字");
  }
  // The tag of the record the device edited: an edit of an older version than the current one is
  // refused with the current record, so a change made on another device meanwhile is not undone
  // in silence.
  const std::string ifMatch = req.http.get_header_value("If-Match");
  return inTransaction(db, [&]() -> Reply {
    auto user = db.queryOne("SELECT mobile, unverified_mobile, record_version FROM users WHERE id = ?", {req.userId});
    if (!user) return Reply::fail("用户不存在");
    if (!UserRecord::ifMatchAllows(ifMatch, UserRecord::etag(req.userId, (*user)["record_version"].get<long long>()))) {
      auto current = *UserRecord::read(ctx, req.userId, req.baseUrl());
      Reply refused = Reply::fail(UserRecord::kChangedElsewhere, ReplyCode::kPreconditionFailed, std::move(current.record));
      refused.headers.emplace_back(UserRecord::kEtagHeader, current.etag);
      return refused;
    }
    const std::string proven = (*user)["mobile"].get<std::string>();
    const std::string named = (*user)["unverified_mobile"].get<std::string>();
    const std::string shown = named.empty() ? proven : named;
    if (req.fields.has("Mobile") && mobile != shown) {
      if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
      if (mobile == proven) {
        db.run("UPDATE users SET unverified_mobile = '' WHERE id = ?", {req.userId});
      } else {
        if (db.queryOne("SELECT 1 FROM users WHERE (mobile = ? OR unverified_mobile = ?) AND id <> ?",
                        {mobile, mobile, req.userId})) {
          return Reply::fail("该手机号已被使用");
        }
        // No code comes with this change: the number is the account's, unproven, until a
        // registration or binding proves it for someone (see UserRecord::takeOverMobile).
        db.run("UPDATE users SET unverified_mobile = ? WHERE id = ?", {mobile, req.userId});
      }
    }
    if (req.fields.has("NickName")) db.run("UPDATE users SET nick_name = ? WHERE id = ?", {nick, req.userId});
    return UserRecord::okWithRecord(ctx, req.userId, req.baseUrl(), "修改成功");
  });
}

Value referrerOf(Database& db, long long userId) {
  auto row = db.queryOne(
      "SELECT u.referrer, u.nick_name, u.user_name, u.avatar FROM user_references r"
      " JOIN users u ON u.id = r.referrer_id WHERE r.user_id = ?",
      {userId});
  if (!row) return Value{{"BindName", ""}, {"Bindid", ""}, {"BindLogo", ""}};
  std::string name = (*row)["nick_name"].get<std::string>();
  if (name.empty()) name = (*row)["user_name"].get<std::string>();
  return Value{{"BindName", name}, {"Bindid", (*row)["referrer"]}, {"BindLogo", (*row)["avatar"]}};
}

Reply bindReferences(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string referrer = req.fields.trimmed("Referrer");
  if (referrer.empty()) return Reply::fail("推荐人ID不能为空");
  if (db.queryOne("SELECT 1 FROM user_references WHERE user_id = ?", {req.userId})) {
    return Reply::fail("您已绑定过推荐人");
  }
  auto row = db.queryOne("SELECT id FROM users WHERE referrer = ?", {referrer});
  if (!row) return Reply::fail("推荐人不存在");
  const long long referrerId = (*row)["id"].get<long long>();
  if (referrerId == req.userId) return Reply::fail("不能绑定自己为推荐人");
  // OR IGNORE: of two bindings at once, the second finds the first and is told so.
  if (db.run("INSERT OR IGNORE INTO user_references (user_id, referrer_id, bound_at) VALUES (?, ?, ?)",
             {req.userId, referrerId, ctx.now()}) == 0) {
    return Reply::fail("您已绑定过推荐人");
  }
  return Reply::ok(referrerOf(db, req.userId), "绑定推荐人成功");
}

}  // namespace

void registerUserRoutes(Api& api) {
  api.get("/User/GetPowerQuantity", Access::User, [&api](ApiRequest& req) {
    auto row = api.context().db().queryOne("SELECT power_count FROM users WHERE id = ?", {req.userId});
    if (!row) return Reply::fail("用户不存在");
    return Reply::ok((*row)["power_count"]);
  });
  api.postWrite("/User/FindPwd", Access::Public, [&api](ApiRequest& req) { return findPassword(api, req); });
  api.postWrite("/User/UpdateMobile", Access::Public, [&api](ApiRequest& req) { return updateMobile(api, req); });
  api.postWrite("/User/UpdateAvatar", Access::User, [&api](ApiRequest& req) { return updateAvatar(api, req); });
  api.postWrite("/User/Update", Access::User, [&api](ApiRequest& req) { return updateProfile(api, req); });
  api.get("/User/ReferencesInfo", Access::User, [&api](ApiRequest& req) {
    return Reply::ok(referrerOf(api.context().db(), req.userId));
  });
  api.postWrite("/User/BindReferences", Access::User, [&api](ApiRequest& req) { return bindReferences(api, req); });
}
