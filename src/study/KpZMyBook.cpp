/*
 * Turns a textbook dictionary from a reply into a KpZMyBook. Every field is read through
 * stringWithDictionary, and Type is then converted to an integer.
 */
#include "study/KpZMyBook.h"

#include "study/KpRecordRules.h"

std::optional<std::string> KpZMyBook::stringWithDictionary(const Value& dict, std::string_view key) {
  // Null is checked before recordText runs, so a key that is present but null becomes the
  // placeholder text, not whatever recordText would make of it.
  if (hasKey(dict, key) && valueFor(dict, key).is_null()) return std::string("返回为null");
  return recordText(dict, key);
}

KpZMyBook KpZMyBook::initWithDictionary(const Value& dict) {
  KpZMyBook b;
  b.className = stringWithDictionary(dict, "ClassName");
  b.textBookId = stringWithDictionary(dict, "TextBookId");
  b.textBookName = stringWithDictionary(dict, "TextBookName");
  b.textBookItemId = stringWithDictionary(dict, "TextBookItemId");
  // A null Type reaches intOf as the placeholder text.
  b.type = KpRecordRules::intOf(stringWithDictionary(dict, "Type"));
  return b;
}
