#pragma once
// A quick stroke in one of the allowed directions: recognised (once per touch) when the finger
// has moved at least 50 points that way within half a second of touching down, staying within
// 30 degrees of the direction's axis. A stroke that goes another way, wanders off the axis or
// is too slow fails, so a pan or scroll view can take the drag instead.
#include "uikit/UIGestureRecognizer.h"

using UISwipeGestureRecognizerDirection = unsigned;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionRight = 1 << 0;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionLeft = 1 << 1;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionUp = 1 << 2;
inline constexpr UISwipeGestureRecognizerDirection UISwipeGestureRecognizerDirectionDown = 1 << 3;

class UISwipeGestureRecognizer : public UIGestureRecognizer {
 public:
  UISwipeGestureRecognizer() = default;
  // initWithTarget:action:
  template <class Tgt, class M>
  static std::shared_ptr<UISwipeGestureRecognizer> initWithTarget(const std::shared_ptr<Tgt>& target, M action) {
    auto r = std::make_shared<UISwipeGestureRecognizer>();
    r->addTarget(target, action);
    return r;
  }
  static std::shared_ptr<UISwipeGestureRecognizer> withBlock(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) {
    auto r = std::make_shared<UISwipeGestureRecognizer>();
    r->addAction(std::move(block));
    return r;
  }
  OBJECT_CLASS(UISwipeGestureRecognizer)

  UISwipeGestureRecognizerDirection direction = UISwipeGestureRecognizerDirectionRight;
  int numberOfTouchesRequired = 1;
  static constexpr double kMinimumDistance = 50;
  static constexpr double kMaximumDuration = 0.5;
  // tan(30 degrees): how far off the axis a stroke may go, relative to its length.
  static constexpr double kMaximumSlope = 0.577;
  // Movement smaller than this decides nothing yet.
  static constexpr double kDeadZone = 10;

  void touchesBegan(const UITouch& touch) override;
  void touchesMoved(const UITouch& touch) override;
  void touchesEnded(const UITouch& touch) override;

 private:
  CGPoint start_{};
  double startTime_ = 0;
};
