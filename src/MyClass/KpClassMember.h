#pragma once
// A pupil of a teacher's class, one element of "/Teacher/ClassStudentList".
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpClassMember {
  Value StuentId;  // "StudentId"
  Value StudentName;  // "StudentName"
  Value CreatDateTime;  // "CreatedDateTime"
  Value Avatar;  // "Avatar"

  static KpClassMember initWithDictionary(const Value& dictionary);
};
