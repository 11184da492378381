#pragma once
// A passage item: the text, picture, audio, video and its questions. Test training also builds
// one from an exam reply when it replays a passage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpYuPianQuestionList.h"

struct KpYuPian {
  std::optional<std::string> discourseId;
  std::optional<std::string> name;
  std::optional<std::string> imageURL;
  std::optional<std::string> audio;
  std::optional<std::string> video;
  std::optional<std::string> content;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> studentExaminationId;
  std::vector<KpYuPianQuestionList> questionListArray;
  std::optional<std::string> freiarbeitId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  // The integer value of "IsDiscourse" as it comes (0 for null or missing).
  std::int64_t isDiscourse = 0;

  static KpYuPian initWithDIctionary(const Value& dict);
};
