#pragma once
// A class task as a pupil gets it, one element of "/Student/GetClassTask".
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpZStudentTask {
  Value TeachingTaskId;  // "TeachingTaskId"
  Value Title;  // "Title"
  Value TextBookUnitId;  // "TextBookUnitId"
  Value Dateatime;  // "CreatedDateTime"
  Value TextBookUnitPartId;  // "TextBookUnitPartId"
  Value ClassTextBookIdOrMyTextBookId;  // "ClassTextBookIdOrMyTextBookId"

  static KpZStudentTask initWithDictionary(const Value& dictionary);
};
