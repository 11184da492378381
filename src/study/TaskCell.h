#pragma once
// A row of the task-item player's list (nib "TaskCell"): the row number and the task's or
// module's name.
#include <memory>

#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class TaskCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  std::string className() const override { return "TaskCell"; }
  void awakeFromNib() {}

  std::weak_ptr<UILabel> NameLB;
  std::weak_ptr<UILabel> numLB;

  // Registers the nib "TaskCell" (once).
  static void registerNib();
};
