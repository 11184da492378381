#pragma once
#include "foundation/ObjectClass.h"
// One pupil's state of a class task (nib "KpTaskInfoCell", 72 high): round picture, name, time
// and state.
#include <memory>

#include "uikit/UITableViewCell.h"

class UIImageView;
class UILabel;

class KpTaskInfoCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpTaskInfoCell)

  std::shared_ptr<UIImageView> headImgVirw;
  std::shared_ptr<UILabel> nameLbl;
  std::shared_ptr<UILabel> timeLbl;
  std::shared_ptr<UILabel> stateLbl;

  static void registerNib();
};
