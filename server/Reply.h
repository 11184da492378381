#pragma once
// The reply envelope every API path answers with: {success, code, message, data}.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Value.h"

// Codes shared by every path. Path-specific codes (module codes, "ask to unlock") stay small;
// these are kept clear of them.
namespace ReplyCode {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNotLoggedIn = 401;
constexpr int kWrongUser = 403;
constexpr int kNoSuchPath = 404;
// What the request would change was changed first by another (an answer already given).
constexpr int kConflict = 409;
// The request names a version of what it changes that is no longer the current one.
constexpr int kPreconditionFailed = 412;
constexpr int kInternal = 500;
}  // namespace ReplyCode

struct Reply {
  bool success = true;
  int code = ReplyCode::kOk;
  std::string message;
  Value data;  // null when the path has nothing to give
  // Only the sign-in reply carries this fifth field.
  std::optional<std::string> messageDetail;
  // HTTP header fields sent with the envelope (an ETag), kept with a stored reply.
  std::vector<std::pair<std::string, std::string>> headers;

  static Reply ok(Value data = nullptr, std::string message = "操作成功");
  static Reply fail(std::string message, int code = ReplyCode::kFailed, Value data = nullptr);

  Value toJSON() const;
};
