#pragma once
// A row of the one-level province list (nib "KpZProvinceCell"): the name and a selection mark.
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZProvinceCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZProvinceCell)
  void awakeFromNib() {}

  std::shared_ptr<UILabel> nameLabel;
  std::shared_ptr<UIImageView> roundImageView;

  static void registerNib();
};
