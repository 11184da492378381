/*
 * Reads one answer chip of a writing item, one text field for each key.
 */
#include "study/KpWriteAnswerList.h"

KpWriteAnswerList KpWriteAnswerList::initWithDictionary(const Value& dict) {
  KpWriteAnswerList r;
  r.blankindex = recordText(dict, "BlankIndex");
  r.anwserId = recordText(dict, "WritingAnswerId");
  r.writingId = recordText(dict, "WritingId");
  r.No = recordText(dict, "No");
  r.content = recordText(dict, "Content");
  r.isCorrect = recordText(dict, "IsCorrect");
  return r;
}
