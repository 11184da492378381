#pragma once
// One finger on the screen, from began to ended or cancelled.
#include <memory>
#include <vector>

#include "quartz/CGGeometry.h"

class UIView;
class UIWindow;
class UIGestureRecognizer;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class UITouch {
 public:
  UITouchPhase phase = UITouchPhase::Began;
  int tapCount = 1;
  double timestamp = 0;
  // Where the touch is, in window coordinates, and where it was at the previous event.
  CGPoint windowLocation{};
  CGPoint previousWindowLocation{};
  std::weak_ptr<UIView> view;     // the hit-tested view
  std::weak_ptr<UIWindow> window;

  CGPoint locationInView(const std::shared_ptr<UIView>& v) const;
  CGPoint previousLocationInView(const std::shared_ptr<UIView>& v) const;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

class UIEvent {
 public:
  UITouchSet touches;
};
