#pragma once
// An error-prone knowledge point (nib "MyEasyErrorTableViewCell", reuse identifier
// "easyerrorcell"): its number, name and error rate.
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class MyEasyErrorTableViewCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(MyEasyErrorTableViewCell)

  std::shared_ptr<UILabel> number;
  std::shared_ptr<UILabel> des;
  std::shared_ptr<UILabel> percent;

  static void registerNib();
};
