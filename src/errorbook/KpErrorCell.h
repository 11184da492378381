#pragma once
// A day of the error book (nib "KpErrorCell", reuse identifier "cell"): the date and the number
// of wrong questions.
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpErrorCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpErrorCell)

  std::shared_ptr<UILabel> timeLabel;
  std::shared_ptr<UILabel> countLabel;

  static void registerNib();
};
