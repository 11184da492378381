/*
 * Holds the switch state in on_, which changes through setOn or a tap, and keeps the frame pinned
 * to a fixed size.
 */
#pragma once
// An on/off switch (51 x 31); a tap flips it and sends ValueChanged.
#include "uikit/UIControl.h"

class UIColor;

class UISwitch : public UIControl {
 public:
  UISwitch();
  explicit UISwitch(CGRect frame);
  OBJECT_CLASS(UISwitch)
  void drawRect(CGRect rect) override;

  bool isOn() const { return on_; }
  // animated is ignored: the state changes at once and a redraw is requested.
  void setOn(bool on, bool animated = false) { (void)animated; on_ = on; setNeedsDisplay(); }
  std::shared_ptr<UIColor> onTintColor;
  std::shared_ptr<UIColor> thumbTintColor;

  void setFrame(CGRect frame) override;
  CGSize sizeThatFits(CGSize size) const override { (void)size; return {51, 31}; }

 protected:
  void endTrackingWithTouch(UITouch& touch) override;

 private:
  bool on_ = false;
};
