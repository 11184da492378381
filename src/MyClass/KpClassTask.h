#pragma once
// A task a teacher gave a class, one element of "/Teacher/ClassTaskList".
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpClassTask {
  Value ClassTaskId;  // "ClassTaskId"
  Value TaskTitle;  // "Title"
  Value TaskImg;  // "Img"
  Value Dateatime;  // "CreatedDateTime"

  static KpClassTask initWithDictionary(const Value& dictionary);
};
