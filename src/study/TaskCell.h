#pragma once
// A row of the task-item player's list (nib "TaskCell"): the row number and the task's or
// module's name.
#include <memory>

#include "foundation/ObjectClass.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class TaskCell : public UITableViewCell {
 public:
  OBJECT_CLASS(TaskCell)
  using UITableViewCell::UITableViewCell;
  void awakeFromNib() {}

  std::weak_ptr<UILabel> NameLB;
  std::weak_ptr<UILabel> numLB;

  // Registers the nib "TaskCell" (once).
  static void registerNib();
};
