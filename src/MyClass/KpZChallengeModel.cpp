/*
 * Fills a challenge record from a JSON object key by key, through a fixed table that maps reply
 * keys to member pointers.
 */
#include "MyClass/KpZChallengeModel.h"

#include <map>

void KpZChallengeModel::setValuesForKeysWithDictionary(const Value& dictionary) {
  // Input that is not an object is ignored, and the record keeps whatever it held.
  if (!dictionary.is_object()) return;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) setValue(it.value(), it.key());
}

void KpZChallengeModel::setValue(const Value& value, const std::string& key) {
  // The static table is built on the first call. It maps fifteen keys to members, and find matches
  // them exactly, case included.
  static const std::map<std::string, Value KpZChallengeModel::*> kProperties = {
      {"ChallengeId", &KpZChallengeModel::ChallengeId},
      {"ChallengeState", &KpZChallengeModel::ChallengeState},
      {"Challenger", &KpZChallengeModel::Challenger},
      {"ChallengerAvatar", &KpZChallengeModel::ChallengerAvatar},
      {"ChallengerName", &KpZChallengeModel::ChallengerName},
      {"ChallengerScore", &KpZChallengeModel::ChallengerScore},
      {"CreatedDateTime", &KpZChallengeModel::CreatedDateTime},
      {"StudentAvatar", &KpZChallengeModel::StudentAvatar},
      {"StudentExaminationState", &KpZChallengeModel::StudentExaminationState},
      {"StudentId", &KpZChallengeModel::StudentId},
      {"StudentScore", &KpZChallengeModel::StudentScore},
      {"StudentName", &KpZChallengeModel::StudentName},
      {"TextBookName", &KpZChallengeModel::TextBookName},
      {"TextBookUnitName", &KpZChallengeModel::TextBookUnitName},
      {"TextBookUnitPartName", &KpZChallengeModel::TextBookUnitPartName},
  };
  auto it = kProperties.find(key);
  // A key missing from the table is dropped silently.
  if (it == kProperties.end()) return;
  // The value is assigned as it comes through the member pointer, so a number stays a number and a
  // null overwrites the old value.
  this->*(it->second) = value;
}
