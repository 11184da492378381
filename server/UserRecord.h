#pragma once
// The user record the app keeps after log-in: every key it reads, never a null.
#include <cstddef>
#include <optional>
#include <string>

#include "Api.h"
#include "TextRule.h"

class UserRecord {
 public:
  // The record as one read gives it, with the entity tag of that version of it.
  struct Copy {
    Value record;
    std::string etag;
  };
  // The record of user `userId`; nullopt when there is no such user.
  static std::optional<Copy> read(ServerContext& context, long long userId, const std::string& baseUrl);
  // A success carrying the record of user `userId` (who must exist) and its ETag.
  static Reply okWithRecord(ServerContext& context, long long userId, const std::string& baseUrl,
                            std::string message);

  // Every reply that carries a user's own record carries its tag, "<user id>.<version>" in
  // quotes; the version rises with every change of the nickname or the mobile number the record
  // shows, wherever it is made (a trigger of the users table, UserSeed.cpp).
  static constexpr const char* kEtagHeader = "ETag";
  static std::string etag(long long userId, long long version);
  // Whether an If-Match field's value lets an edit of the record tagged `current` go on: none
  // (blank), "*", or a list holding that tag (compared strongly: a weak tag never matches).
  static bool ifMatchAllows(const std::string& ifMatch, const std::string& current);
  static constexpr const char* kChangedElsewhere = "资料已在其他设备上修改，请查看后重试";
  // A request's "UserType" as stored: "Student-" / "Teacher-" as the app sends them lose the hyphen.
  static std::string userTypeOf(const std::string& field);

  static constexpr std::size_t kMinPassword = 6;
  static constexpr std::size_t kMaxUserName = 20;
  static constexpr std::size_t kMaxNickName = 20;
  static constexpr const char* kNickNameOnOneLine = "昵称不能包含换行或制表符";

  // Adds an account with its referral id; returns its id. Hash the password first, outside any
  // transaction (the form with the password hashes it here).
  static long long insert(Database& db, const std::string& userType, const std::string& mobile,
                          const std::string& userName, const std::string& nickName,
                          const std::string& avatar, const std::string& regionCode,
                          const PasswordHash& password);
  static long long insert(Database& db, const std::string& userType, const std::string& mobile,
                          const std::string& userName, const std::string& nickName,
                          const std::string& avatar, const std::string& regionCode,
                          const std::string& password);

  // A mobile number set by "/User/Update" is not proven (the app sends no code for it): it is
  // kept as the account's unverified number, shown and usable for log-in, until a registration
  // or binding that proves the number with a code takes it over. Call with the proven number.
  static void takeOverMobile(Database& db, const std::string& mobile);

  // `text` cut to at most `units` UTF-16 units, on a character boundary.
  static std::string cutToLength(const std::string& text, std::size_t units);
  // `address` when it is an absolute http or https address of a sane length, otherwise "".
  static std::string pictureAddress(const std::string& address);
};
