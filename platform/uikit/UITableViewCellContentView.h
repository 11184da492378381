#pragma once
// The view inside a table cell that holds the cell's content. Its class name is what a gesture
// recogniser's delegate sees when a touch lands on a row's empty area.
#include "uikit/UIView.h"

class UITableViewCellContentView : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(UITableViewCellContentView)
};
