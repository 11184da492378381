/*
 * Reads one region from a reply object; HasChild is read as an integer.
 */
#include "study/KpZAdress.h"

#include "study/KpRecordRules.h"

KpZAdress KpZAdress::initWithDictionary(const Value& dict) {
  KpZAdress a;
  a.name = recordText(dict, "Name");
  a.regionId = recordText(dict, "RegionId");
  a.HasChild = KpRecordRules::intOf(dict, "HasChild");
  return a;
}
