#pragma once
// One answer chip of a writing item. The writing page overwrites isCorrect after each drop.
#include <optional>
#include <string>

#include "foundation/Value.h"

struct KpWriteAnswerList {
  // Its integer value is the 0-based number of the blank this answer fills.
  std::optional<std::string> blankindex;
  std::optional<std::string> anwserId;
  std::optional<std::string> writingId;
  std::optional<std::string> No;
  std::optional<std::string> content;
  std::optional<std::string> isCorrect;

  static KpWriteAnswerList initWithDictionary(const Value& dict);
};
