/*
 * Converts the touch's stored window points into a view's coordinates; a null view returns them
 * unchanged.
 */
#include "uikit/UITouch.h"

#include "uikit/UIView.h"

CGPoint UITouch::locationInView(const std::shared_ptr<UIView>& v) const {
  if (!v) return windowLocation;
  return v->convertPointFromView(windowLocation, nullptr);
}

CGPoint UITouch::previousLocationInView(const std::shared_ptr<UIView>& v) const {
  if (!v) return previousWindowLocation;
  return v->convertPointFromView(previousWindowLocation, nullptr);
}
