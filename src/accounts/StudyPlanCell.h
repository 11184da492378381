#pragma once
// A row with three buttons and two pictures. Nothing in the app makes one.
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UITableViewCell.h"

class StudyPlanCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(StudyPlanCell)
  void awakeFromNib() {}

  std::weak_ptr<UIButton> leftBtn;
  std::weak_ptr<UIButton> CenterBtn;
  std::weak_ptr<UIButton> rightBtn;
  std::weak_ptr<UIImageView> leftImage;
  std::weak_ptr<UIImageView> rightImage;
};
