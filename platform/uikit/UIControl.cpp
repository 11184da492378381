/*
 * Keeps the control's list of target-action entries and turns a touch sequence into control
 * events. The four touch handlers update the highlighted, tracking and inside flags and call the
 * subclass tracking hooks. They then pass the resulting event bits to sendActionsForControlEvents,
 * which invokes every entry whose bits overlap. The enabled, selected and highlighted setters
 * share stateChanged, so an actual change redraws and a repeated value does nothing.
 */
#include "uikit/UIControl.h"

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"

// An action that is already present only gains the new event bits, so registering it again never
// duplicates an entry. Whether two actions are the same is decided by sameAs.
void UIControl::addTargetAction(const Action& action, UIControlEvents events) {
  for (auto& e : actions_) {
    if (e.action.sameAs(action)) {
      e.events |= events;
      return;
    }
  }
  actions_.push_back({action, events});
}

void UIControl::removeTargetAction(const void* target, const std::optional<Action>& action, UIControlEvents events) {
  for (auto& e : actions_) {
    // A null target or an empty action acts as a wildcard; only entries that pass both filters
    // lose the bits.
    if (target && !e.action.hasTarget(target)) continue;
    if (action && !e.action.hasAction(*action)) continue;
    e.events &= ~events;
  }
  // An entry left with no events is dropped, so removing all of its events deletes it.
  std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

UIControlEvents UIControl::allControlEvents() const {
  UIControlEvents all = 0;
  for (auto& e : actions_) all |= e.events;
  return all;
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
  // self is passed as the sender to every invoked action.
  auto self = std::static_pointer_cast<UIControl>(shared_from_this());
  // Copy: an action may add or remove entries.
  auto entries = actions_;
  for (auto& e : entries)
    if (e.events & events) e.action.invoke(self);
}

void UIControl::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  stateChanged();
}

void UIControl::setSelected(bool s) {
  if (selected_ == s) return;
  selected_ = s;
  stateChanged();
}

void UIControl::setHighlighted(bool h) {
  if (highlighted_ == h) return;
  highlighted_ = h;
  stateChanged();
}

// The flags combine: a disabled, selected control gives Disabled|Selected = 6, and the result is
// Normal (0) only when no flag applies.
UIControlState UIControl::state() const {
  UIControlState s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint p, UIEvent* event) {
  // A disabled control returns null before UIView::hitTest runs, so neither it nor anything under
  // it becomes the hit view through this control.
  if (!enabled_) return nullptr;
  return UIView::hitTest(p, event);
}

bool UIControl::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  // A single-tap recogniser on another view does not take the control's tap away.
  if (auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer)) {
    // A double-tap recogniser elsewhere, or any tap recogniser on the control itself, may still
    // begin.
    if (tap->view().get() != this && tap->numberOfTapsRequired == 1) return false;
  }
  return true;
}

bool UIControl::touchIsInside(const UITouch& touch) const {
  auto self = std::static_pointer_cast<const UIView>(shared_from_this());
  CGPoint p = touch.locationInView(std::const_pointer_cast<UIView>(self));
  // The bounds are widened by 70 on every side, so a 100x40 control accepts x from -70 to 170 and
  // y from -70 to 110.
  return CGRectContainsPoint(CGRectInset(bounds(), -70, -70), p);
}

void UIControl::touchesBegan(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (touches.empty()) return;
  // keep holds the control alive until the handler returns, even if an action drops the other
  // references to it.
  auto keep = shared_from_this();
  // Only the first touch drives the control, and the hook decides whether later moves are tracked.
  tracking_ = beginTrackingWithTouch(*touches.front());
  touchInside_ = true;
  setHighlighted(true);
  // A touch with tapCount above 1 sends TouchDown and TouchDownRepeat together in a single
  // dispatch.
  sendActionsForControlEvents(touches.front()->tapCount > 1 ? (UIControlEventTouchDown | UIControlEventTouchDownRepeat)
                                                            : UIControlEventTouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (touches.empty()) return;
  auto keep = shared_from_this();
  bool inside = touchIsInside(*touches.front());
  // Once a hook returns false, tracking stays off for the rest of this touch, but drag events are
  // still sent.
  if (tracking_) tracking_ = continueTrackingWithTouch(*touches.front());
  setHighlighted(inside);
  UIControlEvents ev = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
  // Enter or Exit is added only on the move that crosses the widened boundary, alongside
  // DragInside or DragOutside.
  if (inside != touchInside_) ev |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
  touchInside_ = inside;
  sendActionsForControlEvents(ev);
}

void UIControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
  (void)event;
  if (touches.empty()) return;
  auto keep = shared_from_this();
  bool inside = touchIsInside(*touches.front());
  touchInside_ = inside;
  // The end hook runs only if tracking survived. Tracking and highlight are cleared before the
  // actions run, so handlers see both as off.
  if (tracking_) endTrackingWithTouch(*touches.front());
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
  (void)touches, (void)event;
  auto keep = shared_from_this();
  // Cancellation ignores the touches: it always clears tracking and highlight and sends
  // TouchCancel.
  if (tracking_) cancelTracking();
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}
