#pragma once
// A view that sends actions to targets on control events. Adding an identical (target, action,
// events) entry again keeps one entry. Touches inside send TouchDown, then TouchUpInside (or
// TouchUpOutside when the touch ends outside the bounds widened by 70 points).
#include <optional>
#include <vector>

#include "uikit/UITargetAction.h"
#include "uikit/UIView.h"

using UIControlEvents = unsigned;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventEditingDidBegin = 1 << 16;
inline constexpr UIControlEvents UIControlEventEditingChanged = 1 << 17;
inline constexpr UIControlEvents UIControlEventEditingDidEnd = 1 << 18;
inline constexpr UIControlEvents UIControlEventEditingDidEndOnExit = 1 << 19;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x0FFF;
inline constexpr UIControlEvents UIControlEventAllEditingEvents = 0x000F0000;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

using UIControlState = unsigned;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;

enum class UIControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class UIControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class UIControl : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(UIControl)
  bool isControl() const override { return true; }

  using Action = UITargetAction<UIControl>;
  // target: a shared object; action: a member function taking nothing or the sender.
  template <class Tgt, class M>
  void addTarget(const std::shared_ptr<Tgt>& target, M action, UIControlEvents events) {
    addTargetAction(Action(target, action), events);
  }
  // A block for the events (each call adds one more).
  void addAction(std::function<void(const std::shared_ptr<UIControl>&)> block, UIControlEvents events) {
    addTargetAction(Action(std::move(block)), events);
  }
  void addTargetAction(const Action& action, UIControlEvents events);
  // Removes the events from matching entries (null target: every target; null action: every
  // action of the target).
  template <class Tgt, class M>
  void removeTarget(const std::shared_ptr<Tgt>& target, M action, UIControlEvents events) {
    removeTargetAction(target.get(), std::optional<Action>(Action(target, action)), events);
  }
  void removeTarget(const void* target, UIControlEvents events) { removeTargetAction(target, std::nullopt, events); }
  void removeTargetAction(const void* target, const std::optional<Action>& action, UIControlEvents events);
  // Number of entries (a test and the driver read it).
  std::size_t targetActionCount() const { return actions_.size(); }
  UIControlEvents allControlEvents() const;

  // Sends every entry registered for any of the events, in the order added.
  void sendActionsForControlEvents(UIControlEvents events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  UIControlState state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  UIControlContentHorizontalAlignment contentHorizontalAlignment = UIControlContentHorizontalAlignment::Center;
  UIControlContentVerticalAlignment contentVerticalAlignment = UIControlContentVerticalAlignment::Center;

  // A disabled control takes no touches.
  std::shared_ptr<UIView> hitTest(CGPoint p, UIEvent* event) override;
  // A tap recogniser of another view (an ancestor) does not take a control's tap.
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

  void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
  void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
  void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
  void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

 protected:
  // Tracking hooks for subclasses (slider, switch).
  virtual bool beginTrackingWithTouch(UITouch& touch) { (void)touch; return true; }
  virtual bool continueTrackingWithTouch(UITouch& touch) { (void)touch; return true; }
  virtual void endTrackingWithTouch(UITouch& touch) { (void)touch; }
  virtual void cancelTracking() {}
  virtual void stateChanged() { setNeedsDisplay(); }
  bool touchIsInside(const UITouch& touch) const;

 private:
  struct Entry {
    Action action;
    UIControlEvents events;
  };
  std::vector<Entry> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};
