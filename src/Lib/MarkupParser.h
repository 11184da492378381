#pragma once
// Turns text with a few inline tags into styled text: runs with a font (24 pt), a fill colour and
// an outline, and a one-space placeholder for each image, sized by a run delegate, whose place and
// size are collected in `images` for a drawing view.
//
// Tags: <font color="red" strokeColor="blue" face="Name"> changes the style of all text after it
// (strokeColor="none" turns the outline off); <img src="a.png" width="40" height="30"> adds an
// image; every other tag, closing tags included, is dropped and changes nothing. The style and
// the image list last from one call to the next.
//
// The text is cut as the pattern "(.*?)(<[^>]+>|\z)" (dot matching newlines) would cut it, by a
// scanner that is linear on any input; of each piece only the text before its first "<" is kept
// and the part after it is the tag. Colour names come from a fixed table (black, darkGray,
// lightGray, white, gray, red, green, blue, cyan, yellow, magenta, orange, purple, brown, clear);
// a name not in it changes nothing. `src` is only recorded. Bytes that are not UTF-8 become
// U+FFFD first.
#include <memory>
#include <string>
#include <string_view>

#include "foundation/ObjectClass.h"
#include "foundation/Value.h"
#include "quartz/CGGeometry.h"
#include "uikit/NSAttributedString.h"

class UIColor;

class MarkupParser : public std::enable_shared_from_this<MarkupParser> {
 public:
  OBJECT_CLASS(MarkupParser)
  MarkupParser();
  virtual ~MarkupParser() = default;

  NSAttributedString attrStringFromMarkup(std::string_view markup);

  std::string font;                      // "ArialMT" at first
  std::shared_ptr<UIColor> color;        // black at first
  std::shared_ptr<UIColor> strokeColor;  // white at first
  float strokeWidth = 0;                 // no outline at first
  // One object per image met, in text order: "width", "height", "fileName", "location" (the
  // UTF-16 index of its placeholder in the result of its call).
  Value images = Value::array();

  // The colour of a name in the fixed table; null for any other name.
  static std::shared_ptr<UIColor> colorNamed(std::string_view name);
  // The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
  static std::string validUtf8(std::string_view text);

 private:
  void applyFontTag(std::string_view tag);
  void appendImage(std::string_view tag, NSAttributedString& result);
};

// The run-delegate callbacks of an image placeholder, over its {"width", "height"} object.
CGFloat ascentCallback(const Value& ref);
CGFloat descentCallback(const Value& ref);
CGFloat widthCallback(const Value& ref);
void deallocCallback(Value& ref);
