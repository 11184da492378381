#pragma once
// One week of a teaching plan: its name, its teaching content (HTML), the week number and the
// plan id the week task list is opened with. Texts by the null-to-empty rule.
#include <optional>
#include <string>

#include "foundation/Value.h"

class KpTextBook {
 public:
  static KpTextBook initWithDictionary(const Value& dict);

  std::optional<std::string> weekIndexName;
  std::optional<std::string> teachingContent;
  std::optional<std::string> teachingResult;
  std::optional<std::string> weeekIndex;
  std::optional<std::string> teachingPlanId;
  std::optional<std::string> allowReview;
  std::optional<std::string> allowPreview;
  std::optional<std::string> enabled;
  std::optional<std::string> isDefault;
  std::optional<std::string> textBookUnitPartId;
};
