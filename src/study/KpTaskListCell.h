#pragma once
#include "foundation/ObjectClass.h"
// A row of the week task list (nib "KpTaskListCell"): an icon, the task's number and name, and
// five stars tagged 10 to 14 in the content view, invisible (alpha 0) until a row lights them.
#include <memory>

#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpTaskListCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpTaskListCell)
  void awakeFromNib() {}

  std::weak_ptr<UIImageView> taskImage;
  std::weak_ptr<UILabel> taskInfoLabel;
  std::weak_ptr<UILabel> numLable;

  static constexpr int kFirstStarTag = 10;
  static constexpr int kStars = 5;
  static void registerNib();
};
