/*
 * Copies the "Img", "TextBookId" and "Name" entries of one shelf entry into a book, unconverted.
 */
#include "textbooks/KpPleaseStudy.h"

KpPleaseStudy KpPleaseStudy::initWithDictionary(const Value& dict) {
  KpPleaseStudy b;
  b.bookImageURL = valueFor(dict, "Img");
  b.bookId = valueFor(dict, "TextBookId");
  b.bookName = valueFor(dict, "Name");
  return b;
}
