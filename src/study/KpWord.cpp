/*
 * Reads one vocabulary word from a reply object, with its text fields, the ids shared by every
 * item, and its syllable list.
 */
#include "study/KpWord.h"

KpWord KpWord::initWithDictionary(const Value& dict) {
  KpWord r;
  r.name = recordText(dict, "Name");
  r.yinBiao = recordText(dict, "PhoneticSymbol");
  r.yinJie = recordText(dict, "Syllable");
  r.ciXing = recordText(dict, "PartOfSpeechName");
  r.audioUrl = recordText(dict, "Audio");
  r.videoUrl = recordText(dict, "Video");
  r.analysis = recordText(dict, "Analysis");
  r.partOfSpeechName = recordText(dict, "PartOfSpeechName");
  r.video = recordText(dict, "Video");
  r.teachingTaskId = recordText(dict, "TeachingTaskId");
  r.teachingTaskItemId = recordText(dict, "TeachingTaskItemId");
  r.videoType = recordText(dict, "VideoType");
  r.ClassTextBookIdOrMyTextBookId = recordText(dict, "ClassTextBookIdOrMyTextBookId");
  r.freiarbeitId = recordText(dict, "FreiarbeitId");
  r.VocabularySyllableList = strWithDictionary(dict, "VocabularySyllableList");
  return r;
}

// Only an actual array is kept, so an empty array survives as an empty array, while null or a
// missing key gives none. Pages can therefore tell "no syllables" from "no list".
std::optional<Value> KpWord::strWithDictionary(const Value& dict, const std::string& key) {
  const Value& v = valueFor(dict, key);
  if (!v.is_array()) return std::nullopt;
  return v;
}
