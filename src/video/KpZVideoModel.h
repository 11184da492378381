#pragma once
// One explanation video of a unit, from one element of "/TeachingTask/ExplainVideoList"'s data.
// Reading rule of its fields: a JSON null reads "返回为null", other values stay as they come (a
// number stays a number and is sent as its decimal text), a missing key is null. `targetType` is
// the integer value of what the rule gives. A null or missing question list is empty.
#include <vector>

#include "foundation/Value.h"
#include "video/KpZVideoQuestionList.h"

struct KpZVideoModel {
  Value name;      // "Name"
  Value video;     // "Video"
  Value targetId;  // "TargetId"
  long targetType = 0;
  std::vector<KpZVideoQuestionList> questionListArray;  // "QuestionList"

  static KpZVideoModel initWithDictionary(const Value& dictionary);
};
