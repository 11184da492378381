#pragma once
// The dimmed backdrop of the task-item player's list overlay: a touch that reaches it (anywhere
// outside the list, the frame picture included) hides the overlay and takes it off the screen.
#include "uikit/UIView.h"

class CustumBackView : public UIView {
 public:
  using UIView::UIView;
  static std::shared_ptr<CustumBackView> create(CGRect frame = {}) { return std::make_shared<CustumBackView>(frame); }
  std::string className() const override { return "CustumBackView"; }
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
};
