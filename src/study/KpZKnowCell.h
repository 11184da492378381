#pragma once
#include "foundation/ObjectClass.h"
// A row of the knowledge-module list (nib "KpZKnowCell"): the module's icon and name.
#include <memory>

#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZKnowCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZKnowCell)
  void awakeFromNib() {}

  std::weak_ptr<UILabel> modleLbl;
  std::weak_ptr<UIImageView> picImg;

  static void registerNib();
};
