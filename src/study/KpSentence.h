/*
 * A plain record with no logic of its own. Every text field is an optional string and the examples
 * are a vector of KpSenteceList, all filled in one pass by initWithDictionary in KpSentence.cpp.
 */
#pragma once
// A sentence-pattern item with its substitution examples. The sentence page writes the chosen
// word into sentenceBlank.
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "study/KpSenteceList.h"

struct KpSentence {
  std::optional<std::string> sentenceID;
  std::optional<std::string> sengtencePatternID;
  std::optional<std::string> name;
  std::optional<std::string> structure;
  std::optional<std::string> sentenceBefore;
  std::optional<std::string> sentenceBlank;
  std::optional<std::string> sentenceAfter;
  std::optional<std::string> translate;
  std::optional<std::string> Tag;
  std::optional<std::string> descriptionsen;
  std::optional<std::string> teachingTaskItemId;
  std::optional<std::string> teachingTaskId;
  std::optional<std::string> ClassTextBookIdOrMyTextBookId;
  std::vector<KpSenteceList> sentenceArray;
  std::optional<std::string> freiarbeitId;

  static KpSentence initWithDictionary(const Value& dict);
};
