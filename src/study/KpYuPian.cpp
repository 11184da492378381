/*
 * Reads a passage item from a reply object. It builds its questions, and through them their
 * options, from "QuestionList" in the same call.
 */
#include "study/KpYuPian.h"

#include "study/KpRecordList.h"

KpYuPian KpYuPian::initWithDIctionary(const Value& dict) {
  KpYuPian r;
  r.discourseId = recordText(dict, "DiscourseId");
  r.name = recordText(dict, "Name");
  r.imageURL = recordText(dict, "Img");
  r.audio = recordText(dict, "Audio");
  r.video = recordText(dict, "Video");
  r.content = recordText(dict, "Content");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.studentExaminationId = recordText(dict, "StudentExaminationId");
  r.questionListArray = kpRecordList<KpYuPianQuestionList>(dict, "QuestionList", KpYuPianQuestionList::initWithDictionary);
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  // Read from the raw value, not the text rule, so it becomes a number instead of a string.
  r.isDiscourse = longLongValue(valueFor(dict, "IsDiscourse"));
  return r;
}
