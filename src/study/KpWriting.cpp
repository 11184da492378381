/*
 * Reads a writing item from a reply object, building each entry of "TeachingTaskWritingAnswerList"
 * into its own shared answer.
 */
#include "study/KpWriting.h"

#include "study/KpRecordList.h"

KpWriting KpWriting::initWithDictionary(const Value& dict) {
  KpWriting r;
  r.writingID = recordText(dict, "WritingId");
  r.name = recordText(dict, "Name");
  r.refer = recordText(dict, "Refer");
  r.imageURL = recordText(dict, "Img");
  r.trainingQuestion = recordText(dict, "TrainingQuestion");
  r.norm = recordText(dict, "Norm");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  // Each answer is created on the heap here, so the record's vector holds the only owners and the
  // page's chips can refer to those same objects.
  r.answerList = kpRecordList<std::shared_ptr<KpWriteAnswerList>>(
      dict, "TeachingTaskWritingAnswerList",
      [](const Value& d) { return std::make_shared<KpWriteAnswerList>(KpWriteAnswerList::initWithDictionary(d)); });
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  return r;
}
