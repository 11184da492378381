#pragma once
// One question of an explanation video. Its fields follow the list's reading rule (see
// KpZVideoModel): a JSON null reads "返回为null", other values stay as they come (a number stays
// a number), a missing key is null.
#include "foundation/Value.h"

struct KpZVideoQuestionList {
  Value knowledgePointCategoryVideoId;  // "KnowledgePointCategoryVideoId"
  Value questionId;                     // "QuestionId"

  static KpZVideoQuestionList initWithDictionary(const Value& dictionary);
  // stringWithDictionary:withKey:
  static Value stringWithDictionary(const Value& dictionary, const std::string& key);
};
