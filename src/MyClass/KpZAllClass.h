#pragma once
// A class as a pupil sees it: an element of "/Student/MyClass" or a search hit of
// "/Student/ClassSearch".
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpZAllClass {
  Value classId;  // "ClassId"
  Value classNo;  // "No"
  Value className;  // "Name"
  Value teacherName;  // "TeacherName"

  static KpZAllClass initWithDictionary(const Value& dictionary);
};
