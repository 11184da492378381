/*
 * Builds one record from a reply element by copying eight keys into its properties. studentTime
 * and taskTime both read "CreatedDateTime", so they always hold the same value.
 */
#include "MyClass/KpTaskInfomation.h"

KpTaskInfomation KpTaskInfomation::initWithDictionary(const Value& dictionary) {
  KpTaskInfomation r;
  r.classTasakId = valueFor(dictionary, "ClassTaskId");
  r.taskTitle = valueFor(dictionary, "Title");
  r.taskStudentId = valueFor(dictionary, "StudentId");
  r.studentName = valueFor(dictionary, "StudentName");
  r.studentTime = valueFor(dictionary, "CreatedDateTime");
  r.studentAvatar = valueFor(dictionary, "Avatar");
  r.classTaskState = valueFor(dictionary, "ClassTaskState");
  r.taskTime = valueFor(dictionary, "CreatedDateTime");
  return r;
}
