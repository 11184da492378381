#pragma once
// The dimmed backdrop of the task-item player's list overlay: a touch that reaches it (anywhere
// outside the list, the frame picture included) hides the overlay and takes it off the screen.
#include "foundation/ObjectClass.h"
#include "uikit/UIView.h"

class CustumBackView : public UIView {
 public:
  OBJECT_CLASS(CustumBackView)
  using UIView::UIView;
  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
};
