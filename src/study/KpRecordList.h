#pragma once
// How the task-item records read their nested lists: only a JSON array counts, and only its
// object elements become sub-records, in reply order; null, a missing key or any other value
// gives an empty list.
#include <string_view>
#include <vector>

#include "foundation/Value.h"

template <class Record, class Make>
std::vector<Record> kpRecordList(const Value& dict, std::string_view key, Make make) {
  std::vector<Record> out;
  const Value& list = valueFor(dict, key);
  if (!list.is_array()) return out;
  for (const auto& element : list) {
    if (element.is_object()) out.push_back(make(element));
  }
  return out;
}
