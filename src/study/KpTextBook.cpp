/*
 * Reads one week of a teaching plan from a reply object, one text field for each key.
 */
#include "study/KpTextBook.h"

KpTextBook KpTextBook::initWithDictionary(const Value& dict) {
  KpTextBook b;
  b.allowPreview = recordText(dict, "AllowPreview");
  b.allowReview = recordText(dict, "AllowReview");
  b.enabled = recordText(dict, "Enabled");
  b.isDefault = recordText(dict, "IsDefault");
  b.teachingContent = recordText(dict, "TeachingContent");
  b.teachingPlanId = recordText(dict, "TeachingPlanId");
  b.teachingResult = recordText(dict, "TeachingResult");
  b.textBookUnitPartId = recordText(dict, "TextBookUnitPartId");
  // The key "WeekIndex" fills the member spelled weeekIndex.
  b.weeekIndex = recordText(dict, "WeekIndex");
  b.weekIndexName = recordText(dict, "WeekIndexName");
  return b;
}
