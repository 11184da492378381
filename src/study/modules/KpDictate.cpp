/*
 * Reads a dictation item from a reply record: its text fields, its knowledge module as a number,
 * and its question list.
 */
#include "study/modules/KpDictate.h"

std::optional<std::string> KpDictate::stringWithDictionary(const Value& dict, const char* key) {
  return recordText(dict, key);
}

KpDictate KpDictate::initWithDIctionary(const Value& d) {
  KpDictate r;
  r.dictationResourcesId = stringWithDictionary(d, "DictationResourcesId");
  r.name = stringWithDictionary(d, "Name");
  r.studentExaminationId = stringWithDictionary(d, "StudentExaminationId");
  r.teachingTaskId = stringWithDictionary(d, "TeachingTaskId");
  r.teachingTaskItemId = stringWithDictionary(d, "TeachingTaskItemId");
  r.textBookUnitId = stringWithDictionary(d, "TextBookUnitId");
  // The knowledge module is read as text first and then turned into an int with intValue.
  r.knowledgeModule = intValue(Value(stringWithDictionary(d, "KnowledgeModule").value_or("")));
  r.freiarbeitId = stringWithDictionary(d, "FreiarbeitId");
  r.classTextBookIdOrMyTextBookId = stringWithDictionary(d, "ClassTextBookIdOrMyTextBookId");
  // Anything under "QuestionList" that is not an array leaves the word list empty.
  const Value& list = valueFor(d, "QuestionList");
  if (list.is_array()) {
    for (const auto& e : list) r.questionListArray.push_back(KpZTestTrainQuestion::initWithDictionary(e));
  }
  return r;
}
