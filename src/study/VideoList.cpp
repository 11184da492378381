/*
 * Reads a classic-example video's four text fields from one reply record.
 */
#include "study/VideoList.h"

VideoList VideoList::initWithDictionary(const Value& dict) {
  VideoList r;
  // Each field uses recordText, so a missing key and a present key are stored differently.
  r.KnowledgePointCategoryVideoQuestionId = recordText(dict, "KnowledgePointCategoryVideoQuestionId");
  r.QuestionId = recordText(dict, "QuestionId");
  r.Name = recordText(dict, "Name");
  r.Video = recordText(dict, "Video");
  return r;
}
