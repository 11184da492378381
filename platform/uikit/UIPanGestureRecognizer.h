#pragma once
// A drag: begins once the finger has moved more than 10 points from where it went down, then
// reports Changed on every move and Ended when the finger lifts (Cancelled when the touch is
// cancelled). The translation accumulates from the touch-down point until setTranslation moves
// its origin; the velocity is measured over the last tenth of a second of the drag on the
// run-loop clock and is zero when the finger held still before lifting.
#include <deque>

#include "uikit/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
 public:
  UIPanGestureRecognizer() = default;
  // initWithTarget:action:
  template <class Tgt, class M>
  static std::shared_ptr<UIPanGestureRecognizer> initWithTarget(const std::shared_ptr<Tgt>& target, M action) {
    auto r = std::make_shared<UIPanGestureRecognizer>();
    r->addTarget(target, action);
    return r;
  }
  static std::shared_ptr<UIPanGestureRecognizer> withBlock(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) {
    auto r = std::make_shared<UIPanGestureRecognizer>();
    r->addAction(std::move(block));
    return r;
  }
  OBJECT_CLASS(UIPanGestureRecognizer)
  bool isContinuous() const override { return true; }

  int minimumNumberOfTouches = 1;
  int maximumNumberOfTouches = 1 << 30;
  static constexpr double kHysteresis = 10;

  // The distance moved, in the coordinate space of `view` (null: the window).
  CGPoint translationInView(const std::shared_ptr<UIView>& view) const;
  // Makes the current translation in `view` equal `translation` (zero restarts the count).
  void setTranslation(CGPoint translation, const std::shared_ptr<UIView>& view);
  // Points per second in the coordinate space of `view` (null: the window).
  CGPoint velocityInView(const std::shared_ptr<UIView>& view) const;

  void touchesBegan(const UITouch& touch) override;
  void touchesMoved(const UITouch& touch) override;
  void touchesEnded(const UITouch& touch) override;
  void touchesCancelled(const UITouch& touch) override;
  void reset() override;

 protected:
  // Asked once, when the finger has left the hysteresis circle, with the movement so far in
  // window space. Answering false fails the recogniser (a scroll view that cannot move that
  // way lets the drag go to an outer one).
  virtual bool canBeginWithTranslation(CGPoint windowTranslation) {
    (void)windowTranslation;
    return true;
  }

 private:
  struct Sample {
    double time;
    CGPoint point;
  };
  void record(CGPoint windowPoint);
  CGPoint windowVelocity() const;

  CGPoint start_{};
  CGPoint current_{};
  // The window point the translation is measured from.
  CGPoint origin_{};
  std::deque<Sample> samples_;
  bool down_ = false;
};
