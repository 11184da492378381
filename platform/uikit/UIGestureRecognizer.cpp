/*
 * Runs the shared part of the recogniser state machine: enabling, location, cancellation, reset
 * and the failure-requirement queue. The window's touch delivery marks a winner through win. It
 * parks recognisers that must wait through setPending, which adds them to a process-wide pending
 * list. Every setState sends actions if the recogniser has won and then walks that list. A waiting
 * recogniser is released when all its requirements fail and dropped when one of them begins or
 * ends.
 */
#include "uikit/UIGestureRecognizer.h"

#include <algorithm>

#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {
// Recognisers waiting for others to fail.
std::vector<std::weak_ptr<UIGestureRecognizer>>& pending() {
  // The list holds weak pointers, so a waiting recogniser that is destroyed simply drops out at
  // the next sweep.
  static std::vector<std::weak_ptr<UIGestureRecognizer>> list;
  return list;
}
}  // namespace

void UIGestureRecognizer::stateChangedBetweenTouches() {
  if (auto v = view())
    if (auto w = v->window()) w->recognizerStateChanged({}, *this);
}

void UIGestureRecognizer::setEnabled(bool e) {
  enabled_ = e;
  if (!e && (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed))
    setState(UIGestureRecognizerState::Cancelled);
}

CGPoint UIGestureRecognizer::locationInView(const std::shared_ptr<UIView>& v) const {
  if (touch_) return touch_->locationInView(v);
  // Without a touch, the last window location saved by setState or reset is used and converted
  // into v; a null view gives window coordinates.
  CGPoint p = lastWindowLocation_;
  return v ? v->convertPointFromView(p, nullptr) : p;
}

void UIGestureRecognizer::touchesCancelled(const UITouch& touch) {
  (void)touch;
  if (state_ == UIGestureRecognizerState::Began || state_ == UIGestureRecognizerState::Changed)
    setState(UIGestureRecognizerState::Cancelled);
  else if (state_ == UIGestureRecognizerState::Possible)
    setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset() {
  state_ = UIGestureRecognizerState::Possible;
  won_ = false;
  pending_ = false;
  // Saving the location before dropping the touch lets locationInView still answer in actions sent
  // after the sequence.
  if (touch_) lastWindowLocation_ = touch_->windowLocation;
  touch_.reset();
}

bool UIGestureRecognizer::finished() const {
  return state_ == UIGestureRecognizerState::Ended || state_ == UIGestureRecognizerState::Failed ||
         state_ == UIGestureRecognizerState::Cancelled || pending_;
}

bool UIGestureRecognizer::requirementsFailed() const {
  for (auto& w : mustFail_) {
    auto other = w.lock();
    // A required recogniser that no longer exists counts as failed.
    if (other && other->state() != UIGestureRecognizerState::Failed) return false;
  }
  return true;
}

void UIGestureRecognizer::setPending(Passkey<UIWindowTouchDelivery>) {
  pending_ = true;
  pending().push_back(weak_from_this());
}

void UIGestureRecognizer::win() {
  won_ = true;
  if (state_ != UIGestureRecognizerState::Possible && state_ != UIGestureRecognizerState::Failed) sendActions();
}

void UIGestureRecognizer::setState(UIGestureRecognizerState s) {
  // keep holds this recogniser alive through its actions, and waiting recognisers are matched
  // against it.
  auto keep = shared_from_this();
  state_ = s;
  if (touch_) lastWindowLocation_ = touch_->windowLocation;
  if (won_ && s != UIGestureRecognizerState::Possible && s != UIGestureRecognizerState::Failed) sendActions();
  auto& list = pending();
  if (list.empty()) return;
  // A recognised recogniser fails those waiting for it; a failed one may release them.
  auto copy = list;
  for (auto& w : copy) {
    auto p = w.lock();
    if (!p || !p->pending_) continue;
    bool dependsOnThis = false;
    for (auto& req : p->mustFail_)
      if (req.lock() == keep) dependsOnThis = true;
    if (!dependsOnThis) continue;
    if (s == UIGestureRecognizerState::Failed) {
      // A recogniser is released only when every requirement has failed. With two requirements,
      // the first failure leaves it pending and the second lets it win.
      if (p->requirementsFailed()) {
        p->pending_ = false;
        p->win();
        p->reset();
      }
    } else if (s == UIGestureRecognizerState::Ended || s == UIGestureRecognizerState::Began) {
      p->pending_ = false;
      // Failed is written directly rather than through setState, so no actions fire for it, and
      // reset then returns the recogniser to Possible.
      p->state_ = UIGestureRecognizerState::Failed;
      p->reset();
    }
  }
  // Drops expired entries and those no longer pending, including any released or failed above.
  std::erase_if(list, [](const std::weak_ptr<UIGestureRecognizer>& w) {
    auto p = w.lock();
    return !p || !p->pending_;
  });
}

void UIGestureRecognizer::sendActions() {
  auto self = shared_from_this();
  auto actions = actions_;
  for (auto& a : actions) a.invoke(self);
}
