/*
 * Builds a video model from one JSON object: each text field goes through KpZVideoQuestionList's
 * reading rule, and each QuestionList element becomes a question, the list staying empty unless
 * that value is an array.
 */
#include "video/KpZVideoModel.h"

KpZVideoModel KpZVideoModel::initWithDictionary(const Value& dictionary) {
  KpZVideoModel m;
  m.name = KpZVideoQuestionList::stringWithDictionary(dictionary, "Name");
  m.video = KpZVideoQuestionList::stringWithDictionary(dictionary, "Video");
  m.targetId = KpZVideoQuestionList::stringWithDictionary(dictionary, "TargetId");
  m.targetType = static_cast<long>(intValue(KpZVideoQuestionList::stringWithDictionary(dictionary, "TargetType")));
  if (const Value& list = valueFor(dictionary, "QuestionList"); list.is_array()) {
    for (const auto& q : list) m.questionListArray.push_back(KpZVideoQuestionList::initWithDictionary(q));
  }
  return m;
}
