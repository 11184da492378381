#pragma once
// A wrong question of a day (nib "Kp_DetailErrorCellTableViewCell", reuse identifier
// "errortitltcell"): its text, wrapped.
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class Kp_DetailErrorCellTableViewCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(Kp_DetailErrorCellTableViewCell)

  std::shared_ptr<UILabel> name;

  void layoutSubviews() override;
  static void registerNib();
};
