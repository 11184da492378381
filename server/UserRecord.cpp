#include "UserRecord.h"

std::optional<Value> UserRecord::build(ServerContext& context, long long userId,
                                       const std::string& baseUrl) {
  auto& db = context.db();
  auto user = db.queryOne(
      "SELECT u.id, u.user_type, u.mobile, u.user_name, u.nick_name, u.avatar, u.power_count,"
      " u.region_code, u.referrer, COALESCE(r.name, '') AS region_name"
      " FROM users u LEFT JOIN regions r ON r.code = u.region_code WHERE u.id = ?",
      {userId});
  if (!user) return std::nullopt;
  const Value& u = *user;
  const bool signedToday =
      db.queryOne("SELECT 1 FROM sign_ins WHERE user_id = ? AND day = ?", {userId, context.today()})
          .has_value();
  const std::string referrer = u["referrer"].get<std::string>();
  std::string avatar = u["avatar"].get<std::string>();
  if (!avatar.empty() && avatar.front() == '/') avatar = baseUrl + avatar;
  return Value{
      {"UserId", std::to_string(userId)},
      {"UserName", u["user_name"]},
      {"NickName", u["nick_name"]},
      {"Avatar", avatar},
      {"Mobile", u["mobile"]},
      {"PowerCount", u["power_count"]},
      {"RegionName", u["region_name"]},
      {"RegionCode", u["region_code"]},
      {"Referrer", referrer},
      {"ReferrerQrCode", referrer.empty() ? std::string() : baseUrl + "/media/referrer/" + referrer + ".png"},
      {"TodaySigned", signedToday ? 1 : 0},
      {"UserType", u["user_type"]},
  };
}

std::string UserRecord::userTypeOf(const std::string& field) {
  std::string type = field;
  if (!type.empty() && type.back() == '-') type.pop_back();
  return type;
}

long long UserRecord::insert(Database& db, const std::string& userType, const std::string& mobile,
                             const std::string& userName, const std::string& nickName,
                             const std::string& avatar, const std::string& regionCode,
                             const std::string& password) {
  const PasswordHash h = Auth::hashPassword(password);
  db.run(
      "INSERT INTO users (user_type, mobile, user_name, nick_name, avatar, region_code, password_salt,"
      " password_hash, password_iterations) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {userType, mobile, userName, nickName, avatar, regionCode, h.saltHex, h.hashHex,
       static_cast<long long>(h.iterations)});
  const long long id = db.lastInsertId();
  // The referral id of a new account comes from its row id.
  db.run("UPDATE users SET referrer = ? WHERE id = ?", {"KP" + std::to_string(id), id});
  return id;
}
