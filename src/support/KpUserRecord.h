#pragma once
// The user record kept in user defaults under "KpuserInfo" (the data of the log-in reply), as
// the account screens read it, and the tag of the version it is (the `ETag` of the reply that
// carried it, under "KpuserInfoETag"), which an edit of the record names.
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpUserRecord {
 public:
  // The stored record; an empty object when none (or something else) is stored.
  static Value stored();
  // The name shown for the user: "NickName" when it is not empty, otherwise "UserName".
  static std::string displayName(const Value& record);

  static constexpr const char* kTagKey = "KpuserInfoETag";
  // The stored record's tag; "" when none is known (an edit then names no version).
  static std::string tag();
  // Keeps the tag of a reply that carried the record; a reply without one forgets the old tag.
  static void storeTag(const std::optional<std::string>& etag);
};
