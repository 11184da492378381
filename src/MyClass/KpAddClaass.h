#pragma once
// A class with its teacher's name and mobile. Nothing makes one.
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpAddClaass {
  Value classNumber;  // "No"
  Value className;  // "Name"
  Value teacherName;  // "TeacherName"
  Value teacherMobile;  // "TeacherMobile"

  static KpAddClaass initWithDictionary(const Value& dictionary);
};
