/*
 * Fills one substitution example from a reply object, reading each text field from its own key.
 */
#include "study/KpSenteceList.h"

KpSenteceList KpSenteceList::initWithDictinary(const Value& dict) {
  KpSenteceList r;
  r.audioURL = recordText(dict, "Audio");
  r.couplet = recordText(dict, "Couplet");
  r.coupletAudioURL = recordText(dict, "CoupletAudio");
  r.sentenceId = recordText(dict, "SentenceId");
  r.sentenceItemId = recordText(dict, "SentenceItemId");
  r.word = recordText(dict, "Word");
  r.translate = recordText(dict, "Translate");
  r.WordTranslate = recordText(dict, "WordTranslate");
  // The IsDefault text is wrapped back into a Value so longLongValue can parse it, and absent text
  // is parsed as an empty string.
  r.isDefault = longLongValue(Value(recordText(dict, "IsDefault").value_or("")));
  return r;
}
