/*
 * Builds a week's task list from one reply object. percentage is turned into text, the textbook,
 * unit and week values are copied without conversion, and each TeachingTaskInfos entry becomes a
 * KpTaskInfo through KpRecordList's rules.
 */
#include "study/KpTask.h"

#include "study/KpRecordRules.h"

KpTask KpTask::initWithDictionary(const Value& dict) {
  KpTask t;
  t.percentage = describe(valueFor(dict, "Percentage"));
  t.textBookId = valueFor(dict, "TextBookId");
  t.textBookName = valueFor(dict, "TextBookName");
  t.textBookUnitId = valueFor(dict, "TextBookUnitId");
  t.textBookUnitName = valueFor(dict, "TextBookUnitName");
  t.weekIndex = valueFor(dict, "WeekIndex");
  t.weekIndexName = valueFor(dict, "WeekIndexName");
  t.ClassTextBookIdOrMyTextBookId = valueFor(dict, "ClassTextBookIdOrMyTextBookId");
  t.taskInfosArray = KpRecordRules::listOf<KpTaskInfo>(valueFor(dict, "TeachingTaskInfos"), KpTaskInfo::initWithDictionary);
  return t;
}
