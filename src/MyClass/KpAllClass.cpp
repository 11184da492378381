#include "MyClass/KpAllClass.h"

KpAllClass KpAllClass::initWithDictionary(const Value& dictionary) {
  KpAllClass r;
  r.ClassId = valueFor(dictionary, "ClassId");
  r.Name = valueFor(dictionary, "Name");
  r.QrCode = valueFor(dictionary, "QrCode");
  return r;
}
