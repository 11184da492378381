/*
 * Reads one plan owner from a reply object. The five ids and names are copied as raw values.
 * isDefult and code go through intOf on their text, while DefaultWeekIndex takes intValue of the
 * raw value. Every element of the week array becomes a KpTextBook.
 */
#include "study/KpClass.h"

#include "study/KpRecordRules.h"

KpClass KpClass::initWithDictionary(const Value& dict) {
  KpClass c;
  c.classId = valueFor(dict, "ClassId");
  c.className = valueFor(dict, "ClassName");
  c.textBookName = valueFor(dict, "TextBookName");
  c.textBookId = valueFor(dict, "TextBookId");
  c.ClassTextBookIdOrMyTextBookId = valueFor(dict, "ClassTextBookIdOrMyTextBookId");
  c.DefaultWeekIndex = intValue(valueFor(dict, "DefaultWeekIndex"));
  c.type = recordText(dict, "Type");
  c.isDefult = KpRecordRules::intOf(dict, "IsDefault");
  c.classTextBookId = recordText(dict, "ClassTextBookId");
  c.code = KpRecordRules::intOf(dict, "code");
  c.teachingPlanArray =
      KpRecordRules::listOf<KpTextBook>(valueFor(dict, "TeachingPlanWeekInfoList"), KpTextBook::initWithDictionary);
  return c;
}
