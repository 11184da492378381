#pragma once
// One row of my textbooks. A JSON null reads as the text "返回为null" (and so shows in the row);
// a missing key as nothing; `type` is the integer value of that text (2: an own textbook).
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpZMyBook {
 public:
  static KpZMyBook initWithDictionary(const Value& dict);
  static std::optional<std::string> stringWithDictionary(const Value& dict, std::string_view key);

  std::optional<std::string> className;
  std::optional<std::string> textBookId;
  std::optional<std::string> textBookName;
  std::optional<std::string> textBookItemId;
  int type = 0;
};
