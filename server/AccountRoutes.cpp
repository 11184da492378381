// "/Account/Login": mobile, user name and the enciphered password; binds the request's token
// to the user and answers the user record.
#include "Routes.h"
#include "UserRecord.h"

namespace {

const char* const kWrongLogin = "手机号、用户名或密码错误";

Reply login(Api& api, ApiRequest& req) {
  auto& ctx = api.context();
  auto& auth = ctx.auth();
  if (!auth.isIssued(req.token)) return Reply::fail("访问令牌无效，请重新打开应用");

  const std::string mobile = req.fields.trimmed("Mobile");
  const std::string userName = req.fields.trimmed("UserName");
  const std::string userType = UserRecord::userTypeOf(req.fields.trimmed("UserType"));
  const auto password = auth.decipherPassword(req.field("Password"));

  auto user = ctx.db().queryOne(
      "SELECT id, user_type, password_salt, password_hash, password_iterations FROM users"
      " WHERE mobile = ? AND user_name = ?",
      {mobile, userName});
  // The hash is computed whether or not the account exists, so the answer takes as long.
  PasswordHash stored;
  if (user) {
    stored = {(*user)["password_salt"].get<std::string>(), (*user)["password_hash"].get<std::string>(),
              static_cast<int>((*user)["password_iterations"].get<long long>())};
  } else {
    stored = {"0", "", Auth::kPasswordIterations};
  }
  const bool passwordOk = Auth::verifyPassword(password.value_or(""), stored);
  if (!user || !password || password->empty() || !passwordOk) return Reply::fail(kWrongLogin);
  if (userType != (*user)["user_type"].get<std::string>()) {
    return Reply::fail(userType == "Teacher" ? "该账号不是老师账号" : "该账号不是学生账号");
  }

  const long long userId = (*user)["id"].get<long long>();
  auth.bindToken(req.token, userId);
  auto record = UserRecord::build(ctx, userId, req.baseUrl());
  return Reply::ok(*record, "登录成功");
}

}  // namespace

void registerAccountRoutes(Api& api) {
  api.post("/Account/Login", Access::Public, [&api](ApiRequest& req) { return login(api, req); });
}
