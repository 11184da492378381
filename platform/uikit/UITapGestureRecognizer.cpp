/*
 * Counts taps across touchesBegan and touchesEnded against numberOfTapsRequired. A finger that
 * moves more than kAllowableMovement from where it went down fails the recogniser. A multi-tap
 * sequence waits on a main run-loop timer; each new touch cancels it, and if it fires first the
 * recogniser fails and resets. start_, firstTap_, taps_ and timer_ carry the sequence between
 * calls, and reset clears the count and the timer.
 */
#include "uikit/UITapGestureRecognizer.h"

#include <cmath>

#include "foundation/NSRunLoop.h"

UITapGestureRecognizer::~UITapGestureRecognizer() { cancelTimer(); }

void UITapGestureRecognizer::cancelTimer() {
  if (timer_) NSRunLoop::main().cancelTimer(timer_);
  // Zero means no timer is pending.
  timer_ = 0;
}

void UITapGestureRecognizer::touchesBegan(const UITouch& touch) {
  // A new touch arriving cancels the pending timeout.
  cancelTimer();
  if (taps_ > 0 && std::hypot(touch.windowLocation.x - firstTap_.x, touch.windowLocation.y - firstTap_.y) >
                       kMultiTapDistance) {
    // Not a repeat of the taps before: they end here, and this touch may begin a sequence anew.
    auto current = touch_;
    setState(UIGestureRecognizerState::Failed);
    reset();
    touch_ = current;
  }
  // Distance is measured from the first tap of the sequence, not from the previous tap.
  if (taps_ == 0) firstTap_ = touch.windowLocation;
  start_ = touch.windowLocation;
}

void UITapGestureRecognizer::touchesMoved(const UITouch& touch) {
  if (state() != UIGestureRecognizerState::Possible) return;
  if (std::hypot(touch.windowLocation.x - start_.x, touch.windowLocation.y - start_.y) > kAllowableMovement)
    setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouch& touch) {
  if (state() != UIGestureRecognizerState::Possible) return;
  if (std::hypot(touch.windowLocation.x - start_.x, touch.windowLocation.y - start_.y) > kAllowableMovement) {
    setState(UIGestureRecognizerState::Failed);
    return;
  }
  ++taps_;
  if (taps_ >= numberOfTapsRequired) {
    setState(UIGestureRecognizerState::Recognized);
    return;
  }
  // Wait for the next tap; fail when it does not come in time.
  std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
  // The timer captures a weak pointer, so it does not keep the recogniser alive.
  timer_ = NSRunLoop::main().addTimer(kMultiTapInterval, [weak] {
    auto self = std::static_pointer_cast<UITapGestureRecognizer>(weak.lock());
    if (!self) return;
    // timer_ is cleared first, so reset's cancelTimer does not cancel the timer that is already
    // firing.
    self->timer_ = 0;
    if (self->state() != UIGestureRecognizerState::Possible) return;
    self->setState(UIGestureRecognizerState::Failed);
    self->reset();
  });
}

void UITapGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  cancelTimer();
  taps_ = 0;
}
