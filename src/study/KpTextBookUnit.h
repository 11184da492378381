#pragma once
// One unit of a textbook; values kept as they come (a JSON null stays null).
#include "foundation/Value.h"

class KpTextBookUnit {
 public:
  static KpTextBookUnit initWithDictionary(const Value& dict);

  Value bookImageURL;
  Value unitId;
  Value unitName;
};
