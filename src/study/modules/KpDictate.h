#pragma once
// A dictation item: the words the pupil hears and writes, and the exam attempt the answers go to.
// Text fields hold the value as it comes, "" for a JSON null and none for a missing key.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "exam/KpZTestTrain.h"

struct KpDictate {
  std::optional<std::string> dictationResourcesId;
  std::optional<std::string> name;
  std::optional<std::string> studentExaminationId;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> textBookUnitId;
  int knowledgeModule = 0;
  std::optional<std::string> freiarbeitId;
  std::optional<std::string> classTextBookIdOrMyTextBookId;
  // The words, in reply order; empty for a null or missing list.
  std::vector<KpZTestTrainQuestion> questionListArray;

  static std::optional<std::string> stringWithDictionary(const Value& dict, const char* key);
  static KpDictate initWithDIctionary(const Value& dict);
};
