#pragma once
// A row of the region choice (nib "KpZSelectionAreaCell"): the region's name and its confirm
// button.
#include <memory>

#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZSelectionAreaCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  std::string className() const override { return "KpZSelectionAreaCell"; }
  void awakeFromNib() {}

  std::weak_ptr<UILabel> adressLabel;
  std::weak_ptr<UIButton> enterButton;

  static void registerNib();
};
