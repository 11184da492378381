/*
 * Reads one class-list element. Only a "TextBookId" that is present and holds null or empty text
 * sets `withoutTextbook`; a number or other text leaves it false.
 */
#include "MyClass/KpAllClass.h"

KpAllClass KpAllClass::initWithDictionary(const Value& dictionary) {
  KpAllClass r;
  r.ClassId = valueFor(dictionary, "ClassId");
  r.Name = valueFor(dictionary, "Name");
  r.QrCode = valueFor(dictionary, "QrCode");
  if (dictionary.is_object() && dictionary.contains("TextBookId")) {
    const Value& book = dictionary["TextBookId"];
    r.withoutTextbook = book.is_null() || (book.is_string() && book.get<std::string>().empty());
  }
  return r;
}
