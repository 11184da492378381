#pragma once
// A finger held still: Began once it has stayed down for minimumPressDuration (run-loop clock)
// without moving more than allowableMovement points, then Changed on moves and Ended on lift.
// Lifting or moving away before that fails it.
#include <cstdint>

#include "uikit/UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
 public:
  UILongPressGestureRecognizer() = default;
  // initWithTarget:action:
  template <class Tgt, class M>
  static std::shared_ptr<UILongPressGestureRecognizer> initWithTarget(const std::shared_ptr<Tgt>& target, M action) {
    auto r = std::make_shared<UILongPressGestureRecognizer>();
    r->addTarget(target, action);
    return r;
  }
  static std::shared_ptr<UILongPressGestureRecognizer> withBlock(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) {
    auto r = std::make_shared<UILongPressGestureRecognizer>();
    r->addAction(std::move(block));
    return r;
  }
  ~UILongPressGestureRecognizer() override;
  OBJECT_CLASS(UILongPressGestureRecognizer)
  bool isContinuous() const override { return true; }

  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
  int numberOfTouchesRequired = 1;

  void touchesBegan(const UITouch& touch) override;
  void touchesMoved(const UITouch& touch) override;
  void touchesEnded(const UITouch& touch) override;
  void touchesCancelled(const UITouch& touch) override;
  void reset() override;

 private:
  void cancelTimer();
  CGPoint start_{};
  std::uint64_t timer_ = 0;
};
