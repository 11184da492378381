#pragma once
// One pupil's state of a class task (nib "KpTaskInfoCell", 72 high): round picture, name, time
// and state.
#include <memory>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class KpTaskInfoCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  std::string className() const override { return "KpTaskInfoCell"; }

  std::shared_ptr<UIImageView> headImgVirw;
  std::shared_ptr<UILabel> nameLbl;
  std::shared_ptr<UILabel> timeLbl;
  std::shared_ptr<UILabel> stateLbl;

  static void registerNib();
};
