/*
 * Reads the log-in record and its version tag from the standard user defaults, and writes or
 * clears the tag.
 */
#include "support/KpUserRecord.h"

#include "foundation/NSUserDefaults.h"

Value KpUserRecord::stored() {
  Value record = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  // Anything that is not an object, including nothing stored, yields an empty object.
  return record.is_object() ? record : Value::object();
}

std::string KpUserRecord::displayName(const Value& record) {
  const std::string nick = stringValue(valueFor(record, "NickName"));
  // For example, {"NickName": "", "UserName": "a"} shows "a", while a non-empty nickname always
  // wins.
  return nick.empty() ? stringValue(valueFor(record, "UserName")) : nick;
}

std::string KpUserRecord::tag() { return NSUserDefaults::standardUserDefaults().stringForKey(kTagKey); }

void KpUserRecord::storeTag(const std::optional<std::string>& etag) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // A missing or empty tag removes the key, so that tag() then reports none.
  if (etag && !etag->empty())
    defaults.setObject(*etag, kTagKey);
  else
    defaults.removeObjectForKey(kTagKey);
}
