#pragma once
// One option of a passage's choice question, or the accepted answers of a fill-in question.
#include <optional>
#include <string>

#include "foundation/Value.h"

struct KpYuPianQuestionAnswerList {
  std::optional<std::string> questionAnswerId;
  std::optional<std::string> questiondId;
  std::optional<std::string> No;
  std::optional<std::string> content;
  // "1" marks the correct option.
  std::optional<std::string> isCorrect;
  std::optional<std::string> imageUrl;
  std::optional<std::string> audio;
  std::optional<std::string> video;
  std::optional<std::string> analysis;
  // A fill-in blank's stored text when the passage resumes an attempt.
  std::optional<std::string> myAnswer;

  static KpYuPianQuestionAnswerList initWithDictionary(const Value& dict);
};
