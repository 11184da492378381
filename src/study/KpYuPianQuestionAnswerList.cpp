/*
 * Reads one option or accepted answer of a passage question, one text field for each key. The key
 * "QuestionId" fills questiondId.
 */
#include "study/KpYuPianQuestionAnswerList.h"

KpYuPianQuestionAnswerList KpYuPianQuestionAnswerList::initWithDictionary(const Value& dict) {
  KpYuPianQuestionAnswerList r;
  r.questionAnswerId = recordText(dict, "QuestionAnswerId");
  r.questiondId = recordText(dict, "QuestionId");
  r.No = recordText(dict, "No");
  r.content = recordText(dict, "Content");
  r.isCorrect = recordText(dict, "IsCorrect");
  r.imageUrl = recordText(dict, "Img");
  r.audio = recordText(dict, "Audio");
  r.video = recordText(dict, "Video");
  r.analysis = recordText(dict, "Analysis");
  r.myAnswer = recordText(dict, "MyAnswer");
  return r;
}
