/*
 * Reads one task entry: Level, Type and CompleteLevel through KpRecordRules::intOf, and Name and
 * TeachingTaskId as optional text.
 */
#include "study/KpTaskInfo.h"

#include "study/KpRecordRules.h"

KpTaskInfo KpTaskInfo::initWithDictionary(const Value& dict) {
  KpTaskInfo t;
  t.level = KpRecordRules::intOf(dict, "Level");
  t.type = KpRecordRules::intOf(dict, "Type");
  t.name = recordText(dict, "Name");
  t.teachingTaskId = recordText(dict, "TeachingTaskId");
  t.completelevel = KpRecordRules::intOf(dict, "CompleteLevel");
  return t;
}
