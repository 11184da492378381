#pragma once
// One region of a level of the region choice. Null-to-empty rule; `HasChild` other than 0: the
// region has a lower level.
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpZAdress {
 public:
  static KpZAdress initWithDictionary(const Value& dict);

  std::optional<std::string> name;
  std::optional<std::string> regionId;
  int HasChild = 0;
};
