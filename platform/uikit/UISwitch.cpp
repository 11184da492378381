#include "uikit/UISwitch.h"

UISwitch::UISwitch() : UISwitch(CGRectZero) {}

UISwitch::UISwitch(CGRect frame) : UIControl(frame) { setFrame(frame); }

void UISwitch::setFrame(CGRect frame) {
  // The switch keeps its own size.
  UIControl::setFrame({frame.origin, {51, 31}});
}

void UISwitch::endTrackingWithTouch(UITouch& touch) {
  if (!touchIsInside(touch)) return;
  setOn(!on_);
  sendActionsForControlEvents(UIControlEventValueChanged);
}
