#pragma once
// The size a label's text needs within a size: laid out from the line-fragment origin with the
// font's leading, the last visible line truncated; a height of 0 leaves the height unlimited.
#include "quartz/CGGeometry.h"

class UILabel;

class UILabel_stringFrame {
 public:
  static CGSize boundingRectWithSize(const UILabel& label, CGSize size);
};
