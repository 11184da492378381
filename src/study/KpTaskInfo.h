#pragma once
// One teaching task of a week: name, id, its stars (`level`) and the stars earned
// (`completelevel`), and its kind (`type` 1: a test-training task). Null-to-empty rule; integers
// by their integer value.
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpTaskInfo {
 public:
  static KpTaskInfo initWithDictionary(const Value& dict);

  std::optional<std::string> name;
  std::optional<std::string> teachingTaskId;
  int level = 0;
  int completelevel = 0;
  int type = 0;
};
