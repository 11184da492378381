/*
 * Drives a pinch from outside calls rather than touches. pinchTo sets the scale and state and
 * derives the velocity from the run-loop clock between calls, and endPinch ends the pinch and
 * resets it.
 */
#include "uikit/UIPinchGestureRecognizer.h"

#include "foundation/NSRunLoop.h"

void UIPinchGestureRecognizer::pinchTo(double scale) {
  if (!isEnabled()) return;
  double now = NSRunLoop::main().now();
  bool first = state() != UIGestureRecognizerState::Began && state() != UIGestureRecognizerState::Changed;
  // For example, scale 1.0 to 1.5 over 0.25 s gives 2 per second; the first step, or a clock that
  // has not moved on, gives 0.
  velocity_ = (!first && now > lastTime_) ? (scale - scale_) / (now - lastTime_) : 0;
  scale_ = scale;
  lastTime_ = now;
  setState(first ? UIGestureRecognizerState::Began : UIGestureRecognizerState::Changed);
  // No touch event decides this one: it wins as it begins.
  if (first && !hasWon()) win();
}

void UIPinchGestureRecognizer::endPinch() {
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  }
  // The reset runs even when no pinch had begun.
  reset();
}

void UIPinchGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  velocity_ = 0;
}
