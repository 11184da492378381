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
};
