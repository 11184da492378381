#pragma once
// The hairline along the bottom of a table's cell: inset and coloured as the table's separator
// says, not drawn when its separator style is None. The cell keeps it in front of its other
// subviews, along its bottom edge; it takes no touches.
#include "uikit/UIView.h"

class UITableViewCellSeparator : public UIView {
 public:
  UITableViewCellSeparator();
  OBJECT_CLASS(UITableViewCellSeparator)
  void drawRect(CGRect rect) override;

  static constexpr double kHeight = 0.5;
};
