#pragma once
// A tap: the finger goes down and up without moving more than 10 points. With
// numberOfTapsRequired > 1 the taps must follow within 0.35 s of each other (run-loop clock) and
// land within 25 points of the sequence's first tap; when the next tap does not come in time the
// recogniser fails, which releases a recogniser that waits for it to fail. A tap that comes in
// time but elsewhere fails the sequence at once (releasing the waiting ones for the taps before)
// and starts a new sequence of its own.
#include <cstdint>

#include "uikit/UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
 public:
  UITapGestureRecognizer() = default;
  // initWithTarget:action:
  template <class Tgt, class M>
  static std::shared_ptr<UITapGestureRecognizer> initWithTarget(const std::shared_ptr<Tgt>& target, M action) {
    auto r = std::make_shared<UITapGestureRecognizer>();
    r->addTarget(target, action);
    return r;
  }
  static std::shared_ptr<UITapGestureRecognizer> withBlock(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) {
    auto r = std::make_shared<UITapGestureRecognizer>();
    r->addAction(std::move(block));
    return r;
  }
  ~UITapGestureRecognizer() override;
  OBJECT_CLASS(UITapGestureRecognizer)

  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr double kAllowableMovement = 10;
  static constexpr double kMultiTapDistance = 25;

  void touchesBegan(const UITouch& touch) override;
  void touchesMoved(const UITouch& touch) override;
  void touchesEnded(const UITouch& touch) override;
  void reset() override;
  // Taps counted so far in a multi-tap sequence.
  int tapsSoFar() const { return taps_; }

 private:
  void cancelTimer();
  CGPoint start_{};
  CGPoint firstTap_{};
  int taps_ = 0;
  std::uint64_t timer_ = 0;
};
