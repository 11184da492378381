/*
 * Builds a class from a server dictionary by copying the raw values of four keys through
 * `valueFor`.
 */
#include "MyClass/KpAddClaass.h"

KpAddClaass KpAddClaass::initWithDictionary(const Value& dictionary) {
  KpAddClaass r;
  r.classNumber = valueFor(dictionary, "No");
  r.className = valueFor(dictionary, "Name");
  r.teacherName = valueFor(dictionary, "TeacherName");
  r.teacherMobile = valueFor(dictionary, "TeacherMobile");
  return r;
}
