#pragma once
// One question of a passage with its options (choice) or accepted answers (fill-in).
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpYuPianQuestionAnswerList.h"

struct KpYuPianQuestionList {
  std::optional<std::string> questionId;
  std::optional<std::string> questionStemId;
  std::optional<std::string> studentExaminationQuestionId;
  // "1" single choice, "3" fill-in.
  std::optional<std::string> type;
  std::optional<std::string> No;
  std::optional<std::string> content;
  std::optional<std::string> subject;
  std::optional<std::string> imageUrl;
  std::optional<std::string> audio;
  std::optional<std::string> video;
  std::optional<std::string> isDrag;
  std::optional<std::string> analysis;
  std::vector<KpYuPianQuestionAnswerList> answerListArray;

  static KpYuPianQuestionList initWithDictionary(const Value& dict);
};
