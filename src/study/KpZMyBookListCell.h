#pragma once
#include "foundation/ObjectClass.h"
// A row of my textbooks (nib "KpZMyBookListCell"): the textbook and class name, and in edit mode
// a mark and a delete button for the pupil's own textbooks.
#include <memory>
#include <string>

#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class KpZMyBookListCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(KpZMyBookListCell)
  void awakeFromNib() {}

  std::weak_ptr<UILabel> nameLabel;
  std::weak_ptr<UIImageView> errorImageView;
  std::shared_ptr<UIButton> deleteButton;
  std::string bookid;

  static void registerNib();
};
