#pragma once
// One classic-example video of a spelling or knowledge-point item.
#include <optional>
#include <string>

#include "foundation/Value.h"

struct VideoList {
  std::optional<std::string> KnowledgePointCategoryVideoQuestionId;
  std::optional<std::string> QuestionId;
  std::optional<std::string> Name;
  // Video-cloud id of the example; "" means there is no video.
  std::optional<std::string> Video;

  static VideoList initWithDictionary(const Value& dict);
};
