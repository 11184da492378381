#pragma once
// The user record the app keeps after log-in: every key it reads, never a null.
#include <optional>

#include "Api.h"

class UserRecord {
 public:
  // The record of user `userId`; nullopt when there is no such user.
  static std::optional<Value> build(ServerContext& context, long long userId,
                                    const std::string& baseUrl);
  // A request's "UserType" as stored: "Student-" / "Teacher-" as the app sends them lose the hyphen.
  static std::string userTypeOf(const std::string& field);

  static constexpr std::size_t kMinPassword = 6;
  static constexpr std::size_t kMaxUserName = 20;
  static constexpr std::size_t kMaxNickName = 20;

  // Adds an account (its password hashed here) with its referral id; returns its id.
  static long long insert(Database& db, const std::string& userType, const std::string& mobile,
                          const std::string& userName, const std::string& nickName,
                          const std::string& avatar, const std::string& regionCode,
                          const std::string& password);
};
