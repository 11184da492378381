#pragma once
// A row of the account-information screen (nib "DetailUserInfoTableViewCell"): caption on the
// left, value on the right.
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class DetailUserInfoTableViewCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(DetailUserInfoTableViewCell)
  void awakeFromNib() {}

  std::shared_ptr<UILabel> name;
  std::shared_ptr<UILabel> value;

  // Registers the nib (done on first use).
  static void registerNib();
};
