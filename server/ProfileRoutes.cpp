// The personal centre's paths: "/User/UpdateAvatar", "/User/Update", "/User/ReferencesInfo",
// "/User/BindReferences" and "/Feedback/SubmitFeedback". All act on the token's user.
#include "AccountScreens.h"
#include "SmsCodes.h"
#include "UserRecord.h"
#include "crypto/Base64.h"
#include "crypto/SecureRandom.h"

namespace {

// Limit on the decoded image; the Base64 text is bounded from it before anything is decoded.
constexpr std::size_t kMaxAvatarBytes = 1024 * 1024;
constexpr std::size_t kMaxNickName = 20;
constexpr std::size_t kMaxFeedback = 2000;

// A JPEG starts with a start-of-image marker followed by another marker, and ends with an
// end-of-image marker.
bool looksLikeJpeg(const std::string& bytes) {
  // Fewer than four bytes cannot hold both markers; at exactly four, bytes 2 and n-2 are the same
  // byte, so FF D8 FF D9 passes.
  if (bytes.size() < 4) return false;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = bytes.size();
  return b(0) == 0xFF && b(1) == 0xD8 && b(2) == 0xFF && b(n - 2) == 0xFF && b(n - 1) == 0xD9;
}

Reply updateAvatar(Api& api, ApiRequest& req) {
  auto& db = api.context().db();
  const std::string text = req.field("Avatar");
  if (text.empty()) return Reply::fail("请选择头像图片");
  // Base64 of at most 1048576 bytes is at most (1048576 + 2) / 3 * 4 = 1398104 characters, so
  // longer text is refused without decoding; text within that can still decode to up to two bytes
  // past the limit, which the check on the decoded size catches.
  if (text.size() > (kMaxAvatarBytes + 2) / 3 * 4) return Reply::fail("头像图片不能超过1MB");
  auto bytes = Base64::decode(text);
  if (!bytes) return Reply::fail("头像图片格式不正确");
  if (bytes->size() > kMaxAvatarBytes) return Reply::fail("头像图片不能超过1MB");
  if (!looksLikeJpeg(*bytes)) return Reply::fail("头像图片格式不正确");

  // The upload row keeps the Base64 text as received under a random hex name; the user's avatar
  // becomes the site-relative path, and only the reply prefixes the request's base URL.
  const std::string name = SecureRandom::hexToken(12) + ".jpg";
  db.run("INSERT INTO avatar_uploads (name, user_id, data, created_at) VALUES (?, ?, ?, ?)",
         {name, req.userId, text, api.context().now()});
  const std::string path = "/media/upload/avatar/" + name;
  db.run("UPDATE users SET avatar = ? WHERE id = ?", {path, req.userId});
  return Reply::ok(req.baseUrl() + path, "修改头像成功");
}

Reply updateProfile(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& db = ctx.db();
  const std::string nick = req.fields.trimmed("NickName");
  const std::string mobile = req.fields.trimmed("Mobile");
  auto user = db.queryOne("SELECT nick_name, mobile FROM users WHERE id = ?", {req.userId});
  if (!user) return Reply::fail("用户不存在");
  // A NickName that is present but blank after trimming is refused, while an absent one leaves the
  // name as it is; the length counts UTF-16 units, so a character outside the Basic Multilingual
  // Plane counts as two.
  if (req.fields.has("NickName")) {
    if (nick.empty()) return Reply::fail("昵称不能为空");
    if (utf16Length(nick) > kMaxNickName) return Reply::fail("昵称不能超过20个字");
  }
  // The mobile is checked only when it differs from the stored one, and the uniqueness query
  // leaves out the user's own row.
  if (req.fields.has("Mobile") && mobile != (*user)["mobile"].get<std::string>()) {
    if (!SmsCodes::plausibleMobile(mobile)) return Reply::fail("手机号码格式不正确");
    if (db.queryOne("SELECT 1 FROM users WHERE mobile = ? AND id <> ?", {mobile, req.userId})) {
      return Reply::fail("该手机号已被使用");
    }
  }
  // Writes begin only after every check has passed, so a refused request changes nothing; an empty
  // Mobile is never written.
  if (req.fields.has("NickName")) db.run("UPDATE users SET nick_name = ? WHERE id = ?", {nick, req.userId});
  if (req.fields.has("Mobile") && !mobile.empty()) {
    db.run("UPDATE users SET mobile = ? WHERE id = ?", {mobile, req.userId});
  }
  return Reply::ok(*UserRecord::build(ctx, req.userId, req.baseUrl()), "修改成功");
}

// With no binding every field is an empty string; otherwise the name falls back to user_name when
// nick_name is empty, and Bindid is the referrer's referrer code, not its row id.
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
  // A user binds at most one referrer; a second attempt is refused before the code is looked up.
  if (db.queryOne("SELECT 1 FROM user_references WHERE user_id = ?", {req.userId})) {
    return Reply::fail("您已绑定过推荐人");
  }
  auto row = db.queryOne("SELECT id FROM users WHERE referrer = ?", {referrer});
  if (!row) return Reply::fail("推荐人不存在");
  const long long referrerId = (*row)["id"].get<long long>();
  // The code is matched against users.referrer, and naming one's own code is refused.
  if (referrerId == req.userId) return Reply::fail("不能绑定自己为推荐人");
  db.run("INSERT INTO user_references (user_id, referrer_id, bound_at) VALUES (?, ?, ?)",
         {req.userId, referrerId, ctx.now()});
  return Reply::ok(referrerOf(db, req.userId), "绑定推荐人成功");
}

// "1" or "0"; anything else is refused.
std::optional<long long> flag(const ApiRequest& req, const char* name) {
  const std::string v = req.fields.trimmed(name);
  // A missing or blank field counts as 0.
  if (v.empty() || v == "0") return 0;
  if (v == "1") return 1;
  return std::nullopt;
}

Reply submitFeedback(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  const std::string content = req.field("Content");
  if (content.empty()) return Reply::fail("请输入反馈内容");
  if (utf16Length(content) > kMaxFeedback) return Reply::fail("反馈内容不能超过2000个字");
  auto ui = flag(req, "UIOptimize");
  auto bug = flag(req, "IsBug");
  auto contentError = flag(req, "ContentError");
  // One malformed flag refuses the whole feedback before anything is stored.
  if (!ui || !bug || !contentError) return Reply::fail("反馈类型不正确");
  ctx.db().run(
      "INSERT INTO feedback (user_id, ui_optimize, is_bug, content_error, content, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?)",
      {req.userId, *ui, *bug, *contentError, content, ctx.now()});
  return Reply::ok(nullptr, "感谢您的反馈");
}

}  // namespace

// Every path needs a logged-in user; the handlers capture api by reference, so it must outlive the
// registered routes.
void registerProfileRoutes(Api& api) {
  api.post("/User/UpdateAvatar", Access::User, [&api](ApiRequest& req) { return updateAvatar(api, req); });
  api.post("/User/Update", Access::User, [&api](ApiRequest& req) { return updateProfile(api, req); });
  api.get("/User/ReferencesInfo", Access::User, [&api](ApiRequest& req) {
    return Reply::ok(referrerOf(api.context().db(), req.userId));
  });
  api.post("/User/BindReferences", Access::User, [&api](ApiRequest& req) { return bindReferences(api, req); });
  api.post("/Feedback/SubmitFeedback", Access::User,
           [&api](ApiRequest& req) { return submitFeedback(api, req); });
}
