/*
 * The record the knowledge-point page shows: optional texts read by the null-to-empty rule, plus
 * the classic-example videos.
 */
#pragma once
// A knowledge-point item: name, explanation, explanation video and classic-example videos.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/VideoList.h"

struct KpKnowledge {
  std::optional<std::string> knowledgePointCategoryId;
  std::optional<std::string> name;
  std::optional<std::string> parentId;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> textBookUnitId;
  // The explanation video's id. When it is absent or empty, the page hides the big play icon and
  // the button shows a toast instead.
  std::optional<std::string> video;
  std::optional<std::string> analysis;
  std::optional<std::string> freiarbeitId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  // The page makes one example button per element, tagged 500 plus its index.
  std::vector<VideoList> videoList;

  static KpKnowledge initWithDictionary(const Value& dict);
};
