/*
 * Tracks one drag in window coordinates. touchesBegan fixes start_, current_ and the translation
 * origin_, while each move and the lift update current_ and add a timed sample. The state leaves
 * Possible only once the finger passes kHysteresis. Translation and velocity are kept in window
 * space and turned into a view's space as vectors only when asked for.
 */
#include "uikit/UIPanGestureRecognizer.h"

#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIView.h"

namespace {

constexpr double kVelocityWindow = 0.1;

// A vector of window space expressed in the view's space (null: unchanged).
CGPoint vectorInView(CGPoint v, const std::shared_ptr<UIView>& view) {
  if (!view) return v;
  // Both ends are converted and subtracted, so the view's offset cancels out and only the vector
  // remains.
  CGPoint a = view->convertPointFromView({0, 0}, nullptr);
  CGPoint b = view->convertPointFromView(v, nullptr);
  return {b.x - a.x, b.y - a.y};
}

CGPoint vectorToWindow(CGPoint v, const std::shared_ptr<UIView>& view) {
  if (!view) return v;
  // The reverse of vectorInView, turning a translation given in a view back into window space.
  CGPoint a = view->convertPointToView({0, 0}, nullptr);
  CGPoint b = view->convertPointToView(v, nullptr);
  return {b.x - a.x, b.y - a.y};
}

}  // namespace

CGPoint UIPanGestureRecognizer::translationInView(const std::shared_ptr<UIView>& view) const {
  return vectorInView({current_.x - origin_.x, current_.y - origin_.y}, view);
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view) {
  CGPoint w = vectorToWindow(translation, view);
  // The velocity follows the finger and does not change with the origin.
  origin_ = {current_.x - w.x, current_.y - w.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const std::shared_ptr<UIView>& view) const {
  return vectorInView(windowVelocity(), view);
}

void UIPanGestureRecognizer::record(CGPoint windowPoint) {
  double now = NSRunLoop::main().now();
  samples_.push_back({now, windowPoint});
  while (samples_.size() > 2 && now - samples_[1].time >= kVelocityWindow) samples_.pop_front();
}

CGPoint UIPanGestureRecognizer::windowVelocity() const {
  if (samples_.size() < 2) return {0, 0};
  double now = NSRunLoop::main().now();
  const Sample& last = samples_.back();
  // A finger that held still before lifting does not fling.
  if (now - last.time >= kVelocityWindow) return {0, 0};
  const Sample& first = samples_.front();
  // Averages over the kept span, e.g. 30 points over 0.12 s gives 250 points per second.
  double dt = last.time - first.time;
  // Two samples with the same clock time give zero rather than a division by zero.
  if (dt <= 0) return {0, 0};
  return {(last.point.x - first.point.x) / dt, (last.point.y - first.point.y) / dt};
}

void UIPanGestureRecognizer::touchesBegan(const UITouch& touch) {
  down_ = true;
  start_ = current_ = origin_ = touch.windowLocation;
  samples_.clear();
  record(current_);
}

void UIPanGestureRecognizer::touchesMoved(const UITouch& touch) {
  if (!down_) return;
  current_ = touch.windowLocation;
  record(current_);
  switch (state()) {
    case UIGestureRecognizerState::Possible: {
      CGPoint moved{current_.x - start_.x, current_.y - start_.y};
      // For example, a move of (6, 8) is exactly 10 points and still waits, while (6, 9) decides.
      if (std::hypot(moved.x, moved.y) <= kHysteresis) return;
      setState(canBeginWithTranslation(moved) ? UIGestureRecognizerState::Began : UIGestureRecognizerState::Failed);
      break;
    }
    case UIGestureRecognizerState::Began:
    case UIGestureRecognizerState::Changed:
      setState(UIGestureRecognizerState::Changed);
      break;
    default:
      break;
  }
}

void UIPanGestureRecognizer::touchesEnded(const UITouch& touch) {
  if (!down_) return;
  down_ = false;
  // A lift at a new point counts as a last sample, while a lift in place adds none, letting the
  // hold-still check in windowVelocity apply.
  if (touch.windowLocation.x != current_.x || touch.windowLocation.y != current_.y) {
    current_ = touch.windowLocation;
    record(current_);
  }
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Ended);
  } else if (state() == UIGestureRecognizerState::Possible) {
    // A lift before passing the hysteresis fails the drag.
    setState(UIGestureRecognizerState::Failed);
  }
}

void UIPanGestureRecognizer::touchesCancelled(const UITouch& touch) {
  down_ = false;
  if (state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed) {
    setState(UIGestureRecognizerState::Cancelled);
  } else {
    // Outside an active drag, the base class handles the cancellation.
    UIGestureRecognizer::touchesCancelled(touch);
  }
}

void UIPanGestureRecognizer::reset() {
  UIGestureRecognizer::reset();
  // Clearing down_ makes further moves and lifts ignored until a new touch begins.
  down_ = false;
}
