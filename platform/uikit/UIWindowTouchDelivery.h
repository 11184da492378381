#pragma once
// A window's touch delivery: a new touch is hit-tested; each phase goes to the gesture recognisers
// of the hit view and its ancestors (deepest first), then to the hit view unless a recogniser
// cancelled it; and the recognisers that recognise are arbitrated here (delegates, failure
// requirements, simultaneous recognition). One finger at a time. The window owns one.
#include <memory>
#include <vector>

#include "quartz/CGGeometry.h"
#include "uikit/UITouch.h"

class UIGestureRecognizer;
class UIView;
class UIWindow;

class UIWindowTouchDelivery {
 public:
  explicit UIWindowTouchDelivery(UIWindow& window) : window_(window) {}

  // See UIWindow::sendTouch.
  std::shared_ptr<UIView> send(UITouchPhase phase, CGPoint point);
  const std::shared_ptr<UITouch>& currentTouch() const { return touch_; }
  // A recogniser of the live touch changed state between touch events: arbitrate again now.
  void recognizerStateChanged(UIGestureRecognizer& recognizer);

  // Taps this close in time (seconds) and place (points) to the one before count as a repeat.
  static constexpr double kRepeatInterval = 0.35;
  static constexpr double kRepeatDistance = 10;

 private:
  void begin(CGPoint point);
  void deliver(UITouchPhase phase);
  void resolveRecognizers();
  void finish();
  // The tap count of a touch beginning at `point` at `time`, and remembers it.
  int countTap(CGPoint point, double time);

  UIWindow& window_;
  std::shared_ptr<UITouch> touch_;
  std::shared_ptr<UIView> touchView_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> touchRecognizers_;
  bool viewTouchCancelled_ = false;
  bool viewGetsTouch_ = true;
  // The window's last touch: when and where it began, its tap count (0: none yet).
  struct LastTap {
    double time = 0;
    CGPoint point{};
    int count = 0;
  } lastTap_;
};
