/*
 * Builds a sentence-pattern item from one reply object. Flat fields come through recordText under
 * their reply keys, and the TeachingTaskSentenceItemList entries become the examples.
 */
#include "study/KpSentence.h"

#include "study/KpRecordList.h"

KpSentence KpSentence::initWithDictionary(const Value& dict) {
  KpSentence r;
  r.sentenceID = recordText(dict, "SentenceId");
  r.sengtencePatternID = recordText(dict, "SentencePatternId");
  r.name = recordText(dict, "Name");
  r.structure = recordText(dict, "Structure");
  r.sentenceBefore = recordText(dict, "SentenceBefore");
  r.sentenceBlank = recordText(dict, "SentenceBlank");
  r.sentenceAfter = recordText(dict, "SentenceAfter");
  r.translate = recordText(dict, "Translate");
  r.Tag = recordText(dict, "Tag");
  r.descriptionsen = recordText(dict, "Description");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  // Each entry goes through KpSenteceList::initWithDictinary, which never sets isShow, so every
  // example starts unmarked.
  r.sentenceArray =
      kpRecordList<KpSenteceList>(dict, "TeachingTaskSentenceItemList", KpSenteceList::initWithDictinary);
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  return r;
}
