/*
 * Both question fields go through stringWithDictionary, which also gives null when the element
 * itself is not an object, so such an element yields a question with two null fields.
 */
#include "video/KpZVideoQuestionList.h"

Value KpZVideoQuestionList::stringWithDictionary(const Value& dictionary, const std::string& key) {
  if (!dictionary.is_object() || !dictionary.contains(key)) return nullptr;
  const Value& v = dictionary.at(key);
  return v.is_null() ? Value("返回为null") : v;
}

KpZVideoQuestionList KpZVideoQuestionList::initWithDictionary(const Value& dictionary) {
  KpZVideoQuestionList q;
  q.knowledgePointCategoryVideoId = stringWithDictionary(dictionary, "KnowledgePointCategoryVideoId");
  q.questionId = stringWithDictionary(dictionary, "QuestionId");
  return q;
}
