/*
 * Reads one class-student element. The keys "StudentId" and "CreatedDateTime" are stored in
 * `StuentId` and `CreatDateTime` as raw values.
 */
#include "MyClass/KpClassMember.h"

KpClassMember KpClassMember::initWithDictionary(const Value& dictionary) {
  KpClassMember r;
  r.StuentId = valueFor(dictionary, "StudentId");
  r.StudentName = valueFor(dictionary, "StudentName");
  r.CreatDateTime = valueFor(dictionary, "CreatedDateTime");
  r.Avatar = valueFor(dictionary, "Avatar");
  return r;
}
