#pragma once
// The small reading rules the study records share: a text by the null-to-empty rule, the same
// text's integer value, and the elements of a list (arrays only).
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace KpRecordRules {

// recordText's integer value: 0 for a missing key or "".
inline int intOf(const std::optional<std::string>& text) { return text ? intValue(Value(*text)) : 0; }
inline int intOf(const Value& dict, std::string_view key) { return intOf(recordText(dict, key)); }

// One record per element of an array; anything else gives none.
template <class Record, class Make>
std::vector<Record> listOf(const Value& list, Make make) {
  std::vector<Record> out;
  if (!list.is_array()) return out;
  for (const auto& e : list) out.push_back(make(e));
  return out;
}

}  // namespace KpRecordRules
