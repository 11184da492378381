/*
 * Reads an "other" item from a reply object, every field by recordText. The picture comes from the
 * "Img" key.
 */
#include "study/KpOther.h"

KpOther KpOther::initWithDictionary(const Value& dict) {
  KpOther r;
  r.keywords = recordText(dict, "Keywords");
  r.name = recordText(dict, "Name");
  r.imageURl = recordText(dict, "Img");
  r.audio = recordText(dict, "Audio");
  r.video = recordText(dict, "Video");
  r.analysis = recordText(dict, "Analysis");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  return r;
}
