#pragma once
// A category row of the feedback form (nib "SelectSuggestTableViewCell"): caption and a check
// box; a tap on the box flips it.
#include <memory>

#include "accounts/SuggestInputDelegate.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class SelectSuggestTableViewCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(SelectSuggestTableViewCell)
  void awakeFromNib();
  void clickCategory();
  // Shows the state without telling anyone.
  void setSta(long value);

  std::shared_ptr<UILabel> name;
  std::shared_ptr<UIImageView> state;
  long sta = 0;
  long row = 0;
  std::weak_ptr<SuggestInputDelegate> delegate;

  static void registerNib();
};
