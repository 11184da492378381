#pragma once
// Base of gesture recognisers: a state machine fed with the touches of its view's subtree.
// Discrete recognisers go Possible -> Recognized (= Ended) or Failed; continuous ones go
// Possible -> Began -> Changed... -> Ended or Cancelled. Actions are sent on Recognized, Began,
// Changed, Ended and Cancelled. The window resets every recogniser to Possible when a touch
// sequence is over.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "foundation/Passkey.h"
#include "quartz/CGGeometry.h"
#include "uikit/UITargetAction.h"
#include "uikit/UITouch.h"

class UIView;
class UIGestureRecognizer;
class UIWindowTouchDelivery;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class UIGestureRecognizerDelegate {
 public:
  virtual ~UIGestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& gr) { (void)gr; return true; }
  // touch.view is the hit view.
  virtual bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& gr, const UITouch& touch) {
    (void)gr, (void)touch;
    return true;
  }
  virtual bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& gr,
                                                                                     UIGestureRecognizer& other) {
    (void)gr, (void)other;
    return false;
  }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
 public:
  using Action = UITargetAction<UIGestureRecognizer>;
  UIGestureRecognizer() = default;
  virtual ~UIGestureRecognizer() = default;
  OBJECT_CLASS(UIGestureRecognizer)

  template <class Tgt, class M>
  void addTarget(const std::shared_ptr<Tgt>& target, M action) { actions_.emplace_back(target, action); }
  void addAction(std::function<void(const std::shared_ptr<UIGestureRecognizer>&)> block) { actions_.emplace_back(std::move(block)); }
  void removeAllTargets() { actions_.clear(); }

  UIGestureRecognizerState state() const { return state_; }
  std::shared_ptr<UIView> view() const { return view_.lock(); }
  bool isEnabled() const { return enabled_; }
  // Switching off while in progress cancels.
  void setEnabled(bool e);
  bool cancelsTouchesInView = true;
  bool delaysTouchesBegan = false;
  bool delaysTouchesEnded = true;
  std::weak_ptr<UIGestureRecognizerDelegate> delegate;

  // This recogniser waits until `other` has failed (a single tap behind a double tap).
  void requireGestureRecognizerToFail(const std::shared_ptr<UIGestureRecognizer>& other) { mustFail_.push_back(other); }
  const std::vector<std::weak_ptr<UIGestureRecognizer>>& failureRequirements() const { return mustFail_; }

  CGPoint locationInView(const std::shared_ptr<UIView>& v) const;
  std::size_t numberOfTouches() const { return touch_ ? 1 : 0; }

  // Fed by the window.
  virtual void touchesBegan(const UITouch& touch) { (void)touch; }
  virtual void touchesMoved(const UITouch& touch) { (void)touch; }
  virtual void touchesEnded(const UITouch& touch) { (void)touch; }
  virtual void touchesCancelled(const UITouch& touch);
  // Back to Possible after a sequence.
  virtual void reset();
  // Continuous recognisers answer true (their Began/Changed states are "in progress").
  virtual bool isContinuous() const { return false; }

  // Moves the state. Once the recogniser has won its arbitration, Began, Changed, Ended and
  // Cancelled send the actions. Failing releases the recognisers that wait for this one.
  void setState(UIGestureRecognizerState s);
  bool hasWon() const { return won_; }
  // Held back by a failure requirement: it fires once every required recogniser has failed,
  // and fails when one of them recognises.
  bool isPendingRecognition() const { return pending_; }

  // Bookkeeping of the view it is added to and of the window's touch delivery.
  void setView(Passkey<UIView>, const std::shared_ptr<UIView>& v) { view_ = v; }
  void setTouch(Passkey<UIWindowTouchDelivery>, const std::shared_ptr<UITouch>& t) { touch_ = t; }
  // The delivery marks the winner, which sends the actions for its current state.
  void win(Passkey<UIWindowTouchDelivery>) { win(); }
  void setPending(Passkey<UIWindowTouchDelivery>);
  // Whether every recogniser this one must wait for has failed (or is gone).
  bool requirementsFailed() const;
  // Set when the state machine for the current touch has been decided (or failed) and nothing
  // more should be fed.
  bool finished() const;

 protected:
  // A state change made between touch events (on a timer): the window arbitrates again now.
  void stateChangedBetweenTouches();
  // Marks this recogniser the winner and sends the actions for its current state.
  void win();

  std::shared_ptr<UITouch> touch_;
  CGPoint lastWindowLocation_{};

 private:
  void sendActions();

  std::vector<Action> actions_;
  bool pending_ = false;
  std::vector<std::weak_ptr<UIGestureRecognizer>> mustFail_;
  std::weak_ptr<UIView> view_;
  UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
  bool enabled_ = true;
  bool won_ = false;
};
