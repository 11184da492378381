#pragma once
// One vocabulary word. "PartOfSpeechName" fills both ciXing and partOfSpeechName, "Video" both
// videoUrl and video. The syllable list stays the reply's own array.
#include <optional>
#include <string>

#include "foundation/Value.h"

struct KpWord {
  std::optional<std::string> name;
  std::optional<std::string> yinBiao;
  std::optional<std::string> yinJie;
  std::optional<std::string> ciXing;
  std::optional<std::string> audioUrl;
  std::optional<std::string> videoUrl;
  std::optional<std::string> analysis;
  std::optional<std::string> partOfSpeechName;
  std::optional<std::string> video;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> videoType;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> freiarbeitId;
  // The array of {"Name", "Audio"} syllable objects as it came; none for null, a missing key or
  // anything that is no array.
  std::optional<Value> VocabularySyllableList;

  static KpWord initWithDictionary(const Value& dict);
  // The key's array as it comes; none otherwise.
  static std::optional<Value> strWithDictionary(const Value& dict, const std::string& key);
};
