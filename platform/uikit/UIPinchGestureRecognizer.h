#pragma once
// Two fingers moving apart or together. The window delivers one finger, so a pinch is fed
// through pinchTo (the driver or a host with a second pointer): Began on the first change,
// Changed after, Ended by endPinch. scale is relative to the distance when the pinch began.
#include "uikit/UIGestureRecognizer.h"

class UIPinchGestureRecognizer : public UIGestureRecognizer {
 public:
  UIPinchGestureRecognizer() = default;
  template <class Tgt, class M>
  static std::shared_ptr<UIPinchGestureRecognizer> initWithTarget(const std::shared_ptr<Tgt>& target, M action) {
    auto r = std::make_shared<UIPinchGestureRecognizer>();
    r->addTarget(target, action);
    return r;
  }
  static std::shared_ptr<UIPinchGestureRecognizer> withBlock(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) {
    auto r = std::make_shared<UIPinchGestureRecognizer>();
    r->addAction(std::move(block));
    return r;
  }
  OBJECT_CLASS(UIPinchGestureRecognizer)
  bool isContinuous() const override { return true; }

  double scale() const { return scale_; }
  // The action may reset the scale (to 1) to receive increments.
  void setScale(double s) { scale_ = s; }
  // Scale change per second at the last step.
  double velocity() const { return velocity_; }

  // Moves the pinch to `scale` (Began the first time, Changed after). Ignored when disabled.
  void pinchTo(double scale);
  void endPinch();
  void reset() override;

 private:
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};
