#pragma once
// A button that shows a chosen name in a right-aligned label of its own.
#include <memory>

#include "foundation/Value.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"

class Kp_Button : public UIButton {
 public:
  using UIButton::UIButton;
  // initWithFrame: the button with its label.
  static std::shared_ptr<Kp_Button> initWithFrame(CGRect frame);
  OBJECT_CLASS(Kp_Button)

  void setTitle(const std::string& title);
  using UIButton::setTitle;
  void setDict(const Value& dict);
  const Value& dict() const { return dict_; }
  std::shared_ptr<UILabel> label() const { return _label; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<UILabel> _label;
  Value dict_;
};
