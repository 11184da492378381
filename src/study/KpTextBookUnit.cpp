/*
 * Reads a textbook unit from a reply object, keeping the raw values.
 */
#include "study/KpTextBookUnit.h"

KpTextBookUnit KpTextBookUnit::initWithDictionary(const Value& dict) {
  KpTextBookUnit u;
  u.bookImageURL = valueFor(dict, "Img");
  u.unitId = valueFor(dict, "TextBookUnitId");
  u.unitName = valueFor(dict, "Name");
  return u;
}
