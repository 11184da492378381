#pragma once
// A week's task list: the week's progress (`percentage`, as text), textbook, unit and week
// names and ids kept as they come (a JSON null stays null), and the week's tasks. The task-item
// player gets the same record.
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpTaskInfo.h"

class KpTask {
 public:
  static KpTask initWithDictionary(const Value& dict);

  // describe() of the value: "0.5" for 0.5, "<null>" for a null or missing value (number value 0).
  std::string percentage;
  Value textBookId;
  Value textBookName;
  Value textBookUnitId;
  Value textBookUnitName;
  Value weekIndex;
  Value weekIndexName;
  Value ClassTextBookIdOrMyTextBookId;
  std::vector<KpTaskInfo> taskInfosArray;
};
