/*
 * Draws and toggles the fixed-size switch. Taps are judged by UIControl tracking, ending in
 * endTrackingWithTouch, and setOn asks drawRect to repaint the track and knob for the new state.
 */
#include "uikit/UISwitch.h"

#include <cairo.h>

#include "paint/CairoPaint.h"
#include "paint/StylePainter.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"

UISwitch::UISwitch() : UISwitch(CGRectZero) {}

// The explicit setFrame call pins the size to 51 × 31 whatever frame is passed.
UISwitch::UISwitch(CGRect frame) : UIControl(frame) { setFrame(frame); }

void UISwitch::setFrame(CGRect frame) {
  // The switch keeps its own size.
  UIControl::setFrame({frame.origin, {51, 31}});
}

void UISwitch::endTrackingWithTouch(UITouch& touch) {
  // A touch lifted outside the control changes nothing and sends no event.
  if (!touchIsInside(touch)) return;
  setOn(!on_);
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(CGRect rect) {
  (void)rect;
  cairo_t* cr = UIGraphicsGetCurrentContext();
  CGRect b = bounds();
  CGRect track = CGRectMake(b.origin.x, b.origin.y, 51, 31);
  // A radius of half the height (15.5) gives fully rounded ends.
  double r = track.size.height / 2;
  if (isOn()) {
    CairoPaint::fillRect(cr, track, onTintColor ? onTintColor : UIColor::colorWithRed(0.30, 0.85, 0.39, 1), r);
  } else {
    CairoPaint::fillRect(cr, track, UIColor::whiteColor(), r);
    CairoPaint::strokeInside(cr, track, 1.5, UIColor::colorWithRed(0.9, 0.9, 0.9, 1), r);
  }
  double d = 27;
  // The 27-point knob is inset 2 points, so it sits at x 2 when off and at 51 − 27 − 2 = 22 when
  // on; 2 + 27 + 2 fills the height of 31.
  double x = isOn() ? CGRectGetMaxX(track) - d - 2 : track.origin.x + 2;
  StylePainter::drawKnob(cr, CGRectMake(x, track.origin.y + 2, d, d), thumbTintColor, 1.5, 0.15);
}
