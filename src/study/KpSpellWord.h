#pragma once
// A spelling and recitation item: its rule text, picture, lesson audio and video, and the
// classic-example videos.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/VideoList.h"

struct KpSpellWord {
  std::optional<std::string> name;
  std::optional<std::string> type;
  std::optional<std::string> Tag;
  std::optional<std::string> imageURL;
  std::optional<std::string> analysis;
  std::optional<std::string> wordSpellReciteId;
  std::optional<std::string> descriptionSPell;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::optional<std::string> video;
  std::optional<std::string> audiourl;
  std::optional<std::string> freiarbeitId;
  std::vector<VideoList> VideoQuestionList;

  static KpSpellWord initWithDictionary(const Value& dict);
};
