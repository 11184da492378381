/*
 * Builds and stores the user record the app reads: read gathers one user's row, region name and
 * today's sign-in into a Value with its tag, and okWithRecord wraps that in a success reply with
 * the ETag header. etag and ifMatchAllows let an edit go on only against the version it read.
 * insert adds an account and derives its referral id from the new row id. The rest shape incoming
 * values: the stored user type, a length cut in UTF-16 units, and a picture address that passes a
 * shape check.
 */
#include "UserRecord.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

Reply UserRecord::okWithRecord(ServerContext& context, long long userId, const std::string& baseUrl,
                               std::string message) {
  // Throws when the user is missing, so callers use it only for a user they have just read or
  // written.
  auto copy = read(context, userId, baseUrl);
  if (!copy) throw std::runtime_error("no user " + std::to_string(userId));
  Reply reply = Reply::ok(std::move(copy->record), std::move(message));
  reply.headers.emplace_back(kEtagHeader, copy->etag);
  return reply;
}

// User 42 at version 3 gives "42.3" with the quotes included, so it compares equal to a strong
// If-Match item byte for byte.
std::string UserRecord::etag(long long userId, long long version) {
  return "\"" + std::to_string(userId) + "." + std::to_string(version) + "\"";
}

bool UserRecord::ifMatchAllows(const std::string& ifMatch, const std::string& current) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t at = 0;
  bool any = false;
  // Using <= lets the text after the last comma be read too; `at` then passes the end and the loop
  // stops.
  while (at <= ifMatch.size()) {
    std::size_t end = ifMatch.find(',', at);
    if (end == std::string::npos) end = ifMatch.size();
    std::size_t first = at, last = end;
    while (first < last && blank(ifMatch[first])) ++first;
    while (last > first && blank(ifMatch[last - 1])) --last;
    const std::string_view item(ifMatch.data() + first, last - first);
    if (!item.empty()) {
      any = true;
      // Items are compared as written: W/"42.3" never equals "42.3".
      if (item == "*" || item == current) return true;
    }
    at = end + 1;
  }
  // A header made only of blanks and commas counts as no condition at all.
  return !any;
}

std::optional<UserRecord::Copy> UserRecord::read(ServerContext& context, long long userId,
                                                 const std::string& baseUrl) {
  auto& db = context.db();
  auto user = db.queryOne(
      "SELECT u.id, u.user_type, CASE WHEN u.unverified_mobile <> '' THEN u.unverified_mobile ELSE u.mobile END"
      " AS mobile, u.user_name, u.nick_name, u.avatar, u.power_count, u.record_version,"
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
  // A stored path such as /media/upload/avatar/x.jpg is made absolute with the request's base
  // address; a full address is left as it is.
  if (!avatar.empty() && avatar.front() == '/') avatar = baseUrl + avatar;
  return Copy{Value{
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
  }, etag(userId, u["record_version"].get<long long>())};
}

std::string UserRecord::userTypeOf(const std::string& field) {
  std::string type = field;
  // "Teacher-" becomes "Teacher"; a value without the trailing hyphen is kept unchanged.
  if (!type.empty() && type.back() == '-') type.pop_back();
  return type;
}

long long UserRecord::insert(Database& db, const std::string& userType, const std::string& mobile,
                             const std::string& userName, const std::string& nickName,
                             const std::string& avatar, const std::string& regionCode,
                             const std::string& password) {
  return insert(db, userType, mobile, userName, nickName, avatar, regionCode, Auth::hashPassword(password));
}

long long UserRecord::insert(Database& db, const std::string& userType, const std::string& mobile,
                             const std::string& userName, const std::string& nickName,
                             const std::string& avatar, const std::string& regionCode,
                             const PasswordHash& h) {
  db.run(
      "INSERT INTO users (user_type, mobile, user_name, nick_name, avatar, region_code, password_salt,"
      " password_hash, password_iterations) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {userType, mobile, userName, nickName, avatar, regionCode, h.saltHex, h.hashHex,
       static_cast<long long>(h.iterations)});
  // The id must be read before the next statement, which would replace the last insert id.
  const long long id = db.lastInsertId();
  // The referral id of a new account comes from its row id.
  db.run("UPDATE users SET referrer = ? WHERE id = ?", {"KP" + std::to_string(id), id});
  return id;
}

void UserRecord::takeOverMobile(Database& db, const std::string& mobile) {
  // Every account that only named this number loses it, so the proven owner is the only one left
  // showing it.
  db.run("UPDATE users SET unverified_mobile = '' WHERE unverified_mobile = ?", {mobile});
}

std::string UserRecord::cutToLength(const std::string& text, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t bytes = 1;
    // Four-byte sequences lie outside the BMP and take a surrogate pair, so they count 2 units;
    // every other sequence counts 1.
    if (lead >= 0xF0 && lead < 0xF8) {
      bytes = 4;
    } else if (lead >= 0xE0) {
      bytes = lead < 0xF0 ? 3 : 1;
    } else if (lead >= 0xC0) {
      bytes = 2;
    }
    // A sequence cut short by the end of the text, or a stray continuation byte, advances one byte
    // at a time.
    if (i + bytes > text.size()) bytes = 1;
    const std::size_t need = bytes == 4 ? 2 : 1;
    // With "a😀b" and 2 units, "a" uses 1, the emoji would need 3, so the result is "a".
    if (used + need > units) break;
    used += need;
    i += bytes;
  }
  return text.substr(0, i);
}

std::string UserRecord::pictureAddress(const std::string& address) {
  constexpr std::size_t kMaxAddress = 1024;
  if (address.size() > kMaxAddress) return {};
  std::string lower;
  for (char c : address.substr(0, 8)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  std::size_t rest = 0;
  if (lower.rfind("http://", 0) == 0) {
    rest = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    rest = 8;
  } else {
    return {};
  }
  if (rest >= address.size() || address[rest] == '/') return {};  // no host
  for (unsigned char c : address) {
    // Blanks, control bytes, quotes, angle brackets and backslashes are refused anywhere in the
    // address.
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return {};
  }
  return address;
}
