/*
 * Judges one touch as a swipe from the start point and time recorded on touch-down and the
 * position at each move. The verdict is set once, and later moves are ignored.
 */
#include "uikit/UISwipeGestureRecognizer.h"

#include <cmath>

#include "foundation/NSRunLoop.h"

void UISwipeGestureRecognizer::touchesBegan(const UITouch& touch) {
  start_ = touch.windowLocation;
  startTime_ = NSRunLoop::main().now();
}

void UISwipeGestureRecognizer::touchesMoved(const UITouch& touch) {
  if (state() != UIGestureRecognizerState::Possible) return;
  double dx = touch.windowLocation.x - start_.x;
  double dy = touch.windowLocation.y - start_.y;
  // Within 10 points of the start nothing is decided yet, so small jitter cannot choose a
  // direction.
  if (std::hypot(dx, dy) <= kDeadZone) return;
  // Ties go horizontal. For example, dx 60 and dy 20 gives Right; 20 is under 60 × 0.577 ≈ 34.6,
  // so along 60 ≥ 50 within 0.5 s is recognised. dx 40 and dy 30 fails, since 30 > 23.1.
  bool horizontal = std::fabs(dx) >= std::fabs(dy);
  UISwipeGestureRecognizerDirection way = horizontal
      ? (dx > 0 ? UISwipeGestureRecognizerDirectionRight : UISwipeGestureRecognizerDirectionLeft)
      : (dy > 0 ? UISwipeGestureRecognizerDirectionDown : UISwipeGestureRecognizerDirectionUp);
  double along = horizontal ? std::fabs(dx) : std::fabs(dy);
  double across = horizontal ? std::fabs(dy) : std::fabs(dx);
  if (!(direction & way) || across > along * kMaximumSlope) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  if (NSRunLoop::main().now() - startTime_ > kMaximumDuration) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  if (along >= kMinimumDistance) setState(UIGestureRecognizerState::Recognized);
}

void UISwipeGestureRecognizer::touchesEnded(const UITouch& touch) {
  (void)touch;
  // A touch that lifts before any verdict fails.
  if (state() == UIGestureRecognizerState::Possible) setState(UIGestureRecognizerState::Failed);
}
