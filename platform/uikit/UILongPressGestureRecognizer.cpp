/*
 * Recognizes a press held in place for minimumPressDuration. touchesBegan starts a one-shot
 * run-loop timer. If it fires while the recognizer is Possible and enabled, the state becomes
 * Began at once, without waiting for the lift. Before then, moving beyond allowableMovement or
 * lifting fails the gesture. Afterwards, moves report Changed and the lift reports Ended. Every
 * path that ends a touch, and reset, cancels the timer so a stale press cannot fire later.
 */
#include "uikit/UILongPressGestureRecognizer.h"

#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

// Cancels the pending timer so it does not outlive the recognizer.
UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { cancelTimer(); }

void UILongPressGestureRecognizer::cancelTimer() {
  if (timer_) NSRunLoop::main().cancelTimer(timer_);
  timer_ = 0;
}

void UILongPressGestureRecognizer::touchesBegan(const UITouch& touch) {
  // The start point is what touchesMoved measures drift against.
  start_ = touch.windowLocation;
  // A new touch restarts the wait from its own start.
  cancelTimer();
  // A weak capture makes the callback return if the recognizer is gone.
  std::weak_ptr<UIGestureRecognizer> weak = weak_from_this();
  timer_ = NSRunLoop::main().addTimer(minimumPressDuration, [weak] {
    auto self = std::static_pointer_cast<UILongPressGestureRecognizer>(weak.lock());
    if (!self) return;
    self->timer_ = 0;
    // A press that already failed, or a disabled recognizer, does not begin.
    if (self->state() != UIGestureRecognizerState::Possible || !self->isEnabled()) return;
    self->setState(UIGestureRecognizerState::Began);
    // The press wins (and acts) now rather than at the lift.
    self->stateChangedBetweenTouches();
  });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouch& touch) {
  switch (state()) {
    case UIGestureRecognizerState::Possible:
      // Straight-line drift: with allowableMovement 10, a move of (6, 8) is exactly 10 and keeps
      // waiting; (6, 9) fails.
      if (std::hypot(touch.windowLocation.x - start_.x, touch.windowLocation.y - start_.y) > allowableMovement) {
        cancelTimer();
        setState(UIGestureRecognizerState::Failed);
      }
      break;
    case UIGestureRecognizerState::Began:
    case UIGestureRecognizerState::Changed:
      // Only an actual change of position reports Changed.
      if (touch.windowLocation != touch.previousWindowLocation) setState(UIGestureRecognizerState::Changed);
      break;
    default:
      break;
  }
}

void UILongPressGestureRecognizer::touchesEnded(const UITouch& touch) {
  (void)touch;
  cancelTimer();
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  } else if (state() == UIGestureRecognizerState::Possible) {
    // Lifting before the timer fires is too short a press.
    setState(UIGestureRecognizerState::Failed);
  }
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouch& touch) {
  cancelTimer();
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Cancelled);
  } else {
    // Before the press began, the base class handles the cancel.
    UIGestureRecognizer::touchesCancelled(touch);
  }
}

void UILongPressGestureRecognizer::reset() {
  // Cancels any pending timer before the base reset.
  cancelTimer();
  UIGestureRecognizer::reset();
}
