#pragma once
// One substitution example of a sentence pattern. isShow is page state: the sentence page marks
// the example whose word stands in the blank.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"

struct KpSenteceList {
  std::optional<std::string> audioURL;
  std::optional<std::string> couplet;
  std::optional<std::string> coupletAudioURL;
  std::optional<std::string> sentenceId;
  std::optional<std::string> sentenceItemId;
  std::optional<std::string> word;
  std::optional<std::string> translate;
  std::optional<std::string> WordTranslate;
  // The leading integer of the "IsDefault" text (0 for null, "" or missing); 1 = shown first.
  std::int64_t isDefault = 0;
  bool isShow = false;

  static KpSenteceList initWithDictinary(const Value& dict);
};
