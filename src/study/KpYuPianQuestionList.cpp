/*
 * Reads one passage question from a reply object, text fields first. It then builds every entry of
 * "AnswerList" as an option through KpYuPianQuestionAnswerList::initWithDictionary, so a single
 * call returns the question together with all of its options or accepted answers.
 */
#include "study/KpYuPianQuestionList.h"

#include "study/KpRecordList.h"

KpYuPianQuestionList KpYuPianQuestionList::initWithDictionary(const Value& dict) {
  KpYuPianQuestionList r;
  r.questionId = recordText(dict, "QuestionId");
  r.questionStemId = recordText(dict, "QuestionStemId");
  r.studentExaminationQuestionId = recordText(dict, "StudentExaminationQuestionId");
  r.type = recordText(dict, "Type");
  r.No = recordText(dict, "No");
  r.content = recordText(dict, "Content");
  r.subject = recordText(dict, "Subject");
  r.imageUrl = recordText(dict, "Img");
  r.audio = recordText(dict, "Audio");
  r.video = recordText(dict, "Video");
  r.isDrag = recordText(dict, "IsDrag");
  r.analysis = recordText(dict, "Analysis");
  r.myAnswer = recordText(dict, "MyAnswer");
  r.state = recordText(dict, "State");
  r.isCorrect = recordText(dict, "IsCorrect");
  // Options keep the order the helper yields them in.
  r.answerListArray =
      kpRecordList<KpYuPianQuestionAnswerList>(dict, "AnswerList", KpYuPianQuestionAnswerList::initWithDictionary);
  return r;
}
