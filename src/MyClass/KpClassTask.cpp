/*
 * Reads one task-list element. The keys "Title", "Img" and "CreatedDateTime" are stored in
 * `TaskTitle`, `TaskImg` and `Dateatime`.
 */
#include "MyClass/KpClassTask.h"

KpClassTask KpClassTask::initWithDictionary(const Value& dictionary) {
  KpClassTask r;
  r.ClassTaskId = valueFor(dictionary, "ClassTaskId");
  r.TaskTitle = valueFor(dictionary, "Title");
  r.TaskImg = valueFor(dictionary, "Img");
  r.Dateatime = valueFor(dictionary, "CreatedDateTime");
  return r;
}
