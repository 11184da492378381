/*
 * Reads a knowledge-point item from a reply object, taking every text through recordText. Example
 * videos come through kpRecordList, so a non-array list gives no examples and any non-object
 * element is skipped.
 */
#include "study/KpKnowledge.h"

#include "study/KpRecordList.h"

KpKnowledge KpKnowledge::initWithDictionary(const Value& dict) {
  KpKnowledge r;
  r.knowledgePointCategoryId = recordText(dict, "KnowledgePointCategoryId");
  r.name = recordText(dict, "Name");
  r.parentId = recordText(dict, "ParentId");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.textBookUnitId = recordText(dict, "TextBookUnitId");
  r.video = recordText(dict, "Video");
  r.analysis = recordText(dict, "Analysis");
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  r.videoList = kpRecordList<VideoList>(dict, "VideoQuestionList", VideoList::initWithDictionary);
  return r;
}
