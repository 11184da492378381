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
  // What the attempt holds when the passage resumes one: the chosen option's id (a choice),
  // "1" once answered, "1" when it scored right. A blank's text is its answer entry's.
  std::optional<std::string> myAnswer;
  std::optional<std::string> state;
  std::optional<std::string> isCorrect;
  std::vector<KpYuPianQuestionAnswerList> answerListArray;

  static KpYuPianQuestionList initWithDictionary(const Value& dict);
};
