#pragma once
// One region of the web API's region list.
#include <string>

#include "foundation/Value.h"

class KpZProvince {
 public:
  static KpZProvince initWithDictioary(const Value& dict);
  // The value under the key: "" for a JSON null, nothing for a missing key.
  static Value stringWithDictionary(const Value& dict, const std::string& key);

  std::string name;
  std::string regionId;
  long HasChild = 0;
};
