#pragma once
// A row of the side menu: whatever frame it is given starts at x 50, so the content is indented.
#include "uikit/UITableViewCell.h"

class Kp_SliderCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  static std::shared_ptr<Kp_SliderCell> initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<Kp_SliderCell>(style, reuseIdentifier);
  }
  OBJECT_CLASS(Kp_SliderCell)
  void setFrame(CGRect frame) override;

  static constexpr double kIndent = 50;
};
