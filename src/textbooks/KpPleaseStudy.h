#pragma once
// One cover of the free-study shelf; values kept as they come (a JSON null stays null).
#include "foundation/Value.h"

class KpPleaseStudy {
 public:
  static KpPleaseStudy initWithDictionary(const Value& dict);

  Value bookImageURL;
  Value bookId;
  Value bookName;
};
