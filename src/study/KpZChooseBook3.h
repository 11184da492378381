#pragma once
// One cover of the textbook choice: picture address, name, textbook id (null-to-empty rule).
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpZChooseBook3 {
 public:
  static KpZChooseBook3 initWithDictionary(const Value& dict);

  std::optional<std::string> imageUrl;
  std::optional<std::string> name;
  std::optional<std::string> textBookId;
};
