#pragma once
// One plan owner of the study plan (a class of the pupil or an own textbook) with its weeks.
// The first five fields keep their values as they come (a JSON null stays null); the others go
// by the null-to-empty rule; integers are the values' integer values.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpTextBook.h"

class KpClass {
 public:
  static KpClass initWithDictionary(const Value& dict);

  Value classId;
  Value className;
  Value textBookName;
  Value textBookId;
  Value ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> type;
  int isDefult = 0;
  std::optional<std::string> classTextBookId;
  int code = 0;
  std::vector<KpTextBook> teachingPlanArray;
  int DefaultWeekIndex = 0;
};
