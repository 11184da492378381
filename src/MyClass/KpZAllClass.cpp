/*
 * Fills the four properties from a reply element's "ClassId", "No", "Name" and "TeacherName" keys,
 * unchanged.
 */
#include "MyClass/KpZAllClass.h"

KpZAllClass KpZAllClass::initWithDictionary(const Value& dictionary) {
  KpZAllClass r;
  r.classId = valueFor(dictionary, "ClassId");
  r.classNo = valueFor(dictionary, "No");
  r.className = valueFor(dictionary, "Name");
  r.teacherName = valueFor(dictionary, "TeacherName");
  return r;
}
