#pragma once
// A writing item: the training text with its blank markers and the answer chips. The answers
// are shared objects so that the chips of the writing page can point at them without owning
// them: the record owns its answers and outlives its chips.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpWriteAnswerList.h"

struct KpWriting {
  std::optional<std::string> writingID;
  std::optional<std::string> name;
  std::optional<std::string> refer;
  std::optional<std::string> imageURL;
  std::optional<std::string> trainingQuestion;
  std::optional<std::string> norm;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::vector<std::shared_ptr<KpWriteAnswerList>> answerList;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> freiarbeitId;

  static KpWriting initWithDictionary(const Value& dict);
};
