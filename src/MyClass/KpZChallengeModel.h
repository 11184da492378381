#pragma once
// A challenge between two classmates, one element of "/Student/GetChallenge" (issued by the
// pupil) or "/Student/GetChallenged" (issued to the pupil). Filled key by key from the reply:
// keys it has no property for are dropped, a JSON null leaves the property empty (null), and
// numbers stay numbers (the state and the scores are read as numbers).
#include <string>

#include "foundation/Value.h"

struct KpZChallengeModel {
  Value ChallengeId;
  Value ChallengeState;
  Value Challenger;
  Value ChallengerAvatar;
  Value ChallengerName;
  Value ChallengerScore;
  Value CreatedDateTime;
  Value StudentAvatar;
  Value StudentExaminationState;
  Value StudentId;
  Value StudentScore;
  Value StudentName;
  Value TextBookName;
  Value TextBookUnitName;
  Value TextBookUnitPartName;

  // setValuesForKeysWithDictionary:
  void setValuesForKeysWithDictionary(const Value& dictionary);
  // setValue:forKey:, with setValue:forUndefinedKey: doing nothing.
  void setValue(const Value& value, const std::string& key);
};
