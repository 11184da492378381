#pragma once
// One pupil's state of a class task. Nothing makes one.
// Every property holds its key's value as it comes: text, a number, a JSON null as null; a
// missing key gives null too. Screens show a value as text through `stringValue` (null: "").
#include "foundation/Value.h"

struct KpTaskInfomation {
  Value classTasakId;  // "ClassTaskId"
  Value taskTitle;  // "Title"
  Value taskStudentId;  // "StudentId"
  Value studentName;  // "StudentName"
  Value studentTime;  // "CreatedDateTime"
  Value studentAvatar;  // "Avatar"
  Value classTaskState;  // "ClassTaskState"
  Value taskTime;  // "CreatedDateTime"

  static KpTaskInfomation initWithDictionary(const Value& dictionary);
};
