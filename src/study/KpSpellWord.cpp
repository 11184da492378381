/*
 * Builds a spelling item from one reply object. Each text field reads its own key through
 * recordText, and the VideoQuestionList entries become VideoList records through kpRecordList.
 */
#include "study/KpSpellWord.h"

#include "study/KpRecordList.h"

KpSpellWord KpSpellWord::initWithDictionary(const Value& dict) {
  KpSpellWord r;
  r.name = recordText(dict, "Name");
  r.type = recordText(dict, "Type");
  r.Tag = recordText(dict, "Tag");
  r.imageURL = recordText(dict, "Img");
  r.analysis = recordText(dict, "Analysis");
  r.wordSpellReciteId = recordText(dict, "WordSpellReciteId");
  r.descriptionSPell = recordText(dict, "Description");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  r.video = recordText(dict, "Video");
  r.audiourl = recordText(dict, "Audio");
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  // This is the only nested list. The reply keys Img, Description and Audio land in imageURL,
  // descriptionSPell and audiourl.
  r.VideoQuestionList = kpRecordList<VideoList>(dict, "VideoQuestionList", VideoList::initWithDictionary);
  return r;
}
