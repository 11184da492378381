/*
 * The record of an "other" task item. Every field is optional text as recordText gives it, so
 * readers must supply their own defaults.
 */
#pragma once
// An "other" item: picture, audio, video and explanation text.
#include <optional>
#include <string>

#include "foundation/Value.h"

struct KpOther {
  std::optional<std::string> keywords;
  std::optional<std::string> name;
  // Filled from the reply's "Img" key.
  std::optional<std::string> imageURl;
  std::optional<std::string> audio;
  std::optional<std::string> video;
  std::optional<std::string> analysis;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> freiarbeitId;

  static KpOther initWithDictionary(const Value& dict);
};
