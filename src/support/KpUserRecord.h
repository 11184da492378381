#pragma once
// The user record kept in user defaults under "KpuserInfo" (the data of the log-in reply), as
// the account screens read it.
#include <string>

#include "foundation/Value.h"

class KpUserRecord {
 public:
  // The stored record; an empty object when none (or something else) is stored.
  static Value stored();
  // The name shown for the user: "NickName" when it is not empty, otherwise "UserName".
  static std::string displayName(const Value& record);
};
