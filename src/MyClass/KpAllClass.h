#pragma once
// A teacher's class on the my-class tab, one element of "/Teacher/ClassList".
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpAllClass {
  Value ClassId;  // "ClassId"
  Value Name;  // "Name"
  Value QrCode;  // "QrCode"
  // The class has no textbook yet: the list names its "TextBookId" as null or "". A list that
  // does not name it says nothing of the textbook.
  bool withoutTextbook = false;

  static KpAllClass initWithDictionary(const Value& dictionary);
};
