/*
 * Builds a region from one JSON object of the region list. Keys that are null become "", and
 * values run through stringValue/intValue.
 */
#include "accounts/KpZProvince.h"

Value KpZProvince::stringWithDictionary(const Value& dict, const std::string& key) {
  if (!hasKey(dict, key)) return nullptr;
  const Value& v = valueFor(dict, key);
  return v.is_null() ? Value("") : v;
}

KpZProvince KpZProvince::initWithDictioary(const Value& dict) {
  KpZProvince p;
  p.name = stringValue(stringWithDictionary(dict, "Name"));
  p.regionId = stringValue(stringWithDictionary(dict, "RegionId"));
  p.HasChild = intValue(stringWithDictionary(dict, "HasChild"));
  return p;
}
