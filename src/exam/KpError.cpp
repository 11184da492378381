/*
 * Turns server dictionaries into the three error-book records. Each field's Value is copied
 * unchanged, except the day's count, which becomes text, or stays empty when the server sent null.
 */
#include "exam/KpError.h"

KpError KpError::initWithDictionary(const Value& d) {
  const Value& count = valueFor(d, "TotalQuestions");
  return {count.is_null() ? std::string() : stringValue(count), valueFor(d, "ErrorDateTime")};
}

ErrorTitle ErrorTitle::initWithDict(const Value& d) {
  return {valueFor(d, "QuestionContent"), valueFor(d, "QuestionId"), valueFor(d, "StudentExaminationQuestionId")};
}

KpEasyError KpEasyError::initWithDict(const Value& d) {
  return {valueFor(d, "KnowledgePointCategoryId"), valueFor(d, "KnowledgePointCategoryName"), valueFor(d, "ErrorRate")};
}
