/*
 * Reads a textbook choice: its picture, its name and its id.
 */
#include "study/KpZChooseBook3.h"

KpZChooseBook3 KpZChooseBook3::initWithDictionary(const Value& dict) {
  KpZChooseBook3 b;
  b.imageUrl = recordText(dict, "Img");
  b.name = recordText(dict, "Name");
  b.textBookId = recordText(dict, "TextBookId");
  return b;
}
