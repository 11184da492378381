#pragma once
#include "foundation/ObjectClass.h"
// A row of the region choice (nib "KpZSelectionAreaCell"): the region's name and its confirm
// button.
#include <memory>

#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZSelectionAreaCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZSelectionAreaCell)
  void awakeFromNib() {}

  std::weak_ptr<UILabel> adressLabel;
  std::weak_ptr<UIButton> enterButton;

  static void registerNib();
};
