/*
 * Fills a KpZStudentTask from one reply dictionary, copying six keys as they come; the time
 * arrives as "CreatedDateTime" and goes to Dateatime.
 */
#include "MyClass/KpZStudentTask.h"

KpZStudentTask KpZStudentTask::initWithDictionary(const Value& dictionary) {
  KpZStudentTask r;
  r.TeachingTaskId = valueFor(dictionary, "TeachingTaskId");
  r.Title = valueFor(dictionary, "Title");
  r.TextBookUnitId = valueFor(dictionary, "TextBookUnitId");
  r.Dateatime = valueFor(dictionary, "CreatedDateTime");
  r.TextBookUnitPartId = valueFor(dictionary, "TextBookUnitPartId");
  r.ClassTextBookIdOrMyTextBookId = valueFor(dictionary, "ClassTextBookIdOrMyTextBookId");
  return r;
}
