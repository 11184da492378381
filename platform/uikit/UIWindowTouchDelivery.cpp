/*
 * Drives one touch at a time through its life: Began hit-tests the window and gathers the eligible
 * recognisers from the hit view up its superview chain. Every phase is fed to those recognisers
 * before the hit view, and Ended or Cancelled clears the touch. After each feeding,
 * resolveRecognizers decides which recognised gestures win, wait on failure requirements or fail,
 * and it can cancel the view's touch. The live touch, its hit view, its recogniser list and the
 * cancellation flag are shared between calls; lastTap_ outlives touches so repeat taps are
 * counted.
 */
#include "uikit/UIWindowTouchDelivery.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIWindow.h"

std::shared_ptr<UIView> UIWindowTouchDelivery::send(UITouchPhase phase, CGPoint point) {
  if (phase == UITouchPhase::Began) {
    begin(point);
    return touchView_;
  }
  // Moved, Ended or Cancelled with no live touch (none began, or it already finished) are ignored.
  if (!touch_) return nullptr;
  touch_->previousWindowLocation = touch_->windowLocation;
  touch_->windowLocation = point;
  touch_->phase = phase;
  touch_->timestamp = NSRunLoop::main().now();
  // Copied before finish(), which clears touchView_.
  auto hit = touchView_;
  deliver(phase);
  if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) finish();
  return hit;
}

int UIWindowTouchDelivery::countTap(CGPoint point, double time) {
  // A clock that went back (a reset) leaves no earlier tap to repeat.
  double interval = time - lastTap_.time;
  // E.g. a previous tap at t=1.0 at (100,100) with count 1 and a new one at t=1.2 at (105,103):
  // the interval is 0.2 ≤ 0.35 and the distance about 5.8 ≤ 10, so the count becomes 2. A tap 12
  // points away would start again at 1.
  bool repeat = lastTap_.count > 0 && interval >= 0 && interval <= kRepeatInterval &&
                std::hypot(point.x - lastTap_.point.x, point.y - lastTap_.point.y) <= kRepeatDistance;
  lastTap_ = {time, point, repeat ? lastTap_.count + 1 : 1};
  return lastTap_.count;
}

void UIWindowTouchDelivery::begin(CGPoint point) {
  // A Began while a touch is live first cancels the old touch through its recognisers and view.
  if (touch_) {
    touch_->phase = UITouchPhase::Cancelled;
    deliver(UITouchPhase::Cancelled);
    finish();
  }
  // Layout is brought up to date first so the hit test sees current frames.
  window_.layoutTree();
  touch_ = std::make_shared<UITouch>();
  touch_->window = window_.self();
  touch_->windowLocation = touch_->previousWindowLocation = point;
  touch_->timestamp = NSRunLoop::main().now();
  touch_->tapCount = countTap(point, touch_->timestamp);
  touchView_ = window_.hitTest(point, nullptr);
  touch_->view = touchView_;
  touchRecognizers_.clear();
  viewTouchCancelled_ = false;
  // With no hit view the loop below collects no recognisers, so the touch reaches nobody.
  viewGetsTouch_ = touchView_ != nullptr;
  // Collected deepest first: the hit view's recognisers, then each superview's; disabled ones and
  // those their delegate refuses never see this touch.
  for (auto v = touchView_; v; v = v->superview()) {
    for (auto& gr : v->gestureRecognizers()) {
      if (!gr->isEnabled()) continue;
      if (auto d = gr->delegate.lock(); d && !d->gestureRecognizer_shouldReceiveTouch(*gr, *touch_)) continue;
      touchRecognizers_.push_back(gr);
    }
  }
  deliver(UITouchPhase::Began);
}

void UIWindowTouchDelivery::deliver(UITouchPhase phase) {
  UITouchSet set{touch_};
  UIEvent event;
  event.touches = set;
  // Callbacks run during this pass, so it works on a copy of the list.
  auto recognizers = touchRecognizers_;
  auto feed = [&](const std::shared_ptr<UIGestureRecognizer>& gr) {
    gr->setTouch({}, touch_);
    switch (phase) {
      case UITouchPhase::Began: gr->touchesBegan(*touch_); break;
      case UITouchPhase::Moved: gr->touchesMoved(*touch_); break;
      case UITouchPhase::Ended: gr->touchesEnded(*touch_); break;
      case UITouchPhase::Cancelled: gr->touchesCancelled(*touch_); break;
      default: break;
    }
  };
  std::vector<std::shared_ptr<UIGestureRecognizer>> waiting;
  for (auto& gr : recognizers) {
    // Recognisers waiting on others at Began are noted so the second pass can feed those released
    // while the first pass ran.
    if (gr->isPendingRecognition() && phase == UITouchPhase::Began) waiting.push_back(gr);
    if (gr->isPendingRecognition() || gr->finished() || !gr->isEnabled()) continue;
    feed(gr);
  }
  // One that waited for a recogniser that failed on this touch's beginning (a double tap whose
  // second tap landed elsewhere) has fired for the earlier touch; it hears this one from its start.
  for (auto& gr : waiting) {
    if (gr->isPendingRecognition() || gr->finished() || !gr->isEnabled()) continue;
    feed(gr);
  }
  // The recognisers decide before the view hears of the phase.
  resolveRecognizers();
  if (!touchView_ || !viewGetsTouch_) return;
  if (viewTouchCancelled_) return;
  switch (phase) {
    case UITouchPhase::Began: touchView_->touchesBegan(set, &event); break;
    case UITouchPhase::Moved: touchView_->touchesMoved(set, &event); break;
    case UITouchPhase::Ended: touchView_->touchesEnded(set, &event); break;
    case UITouchPhase::Cancelled: touchView_->touchesCancelled(set, &event); break;
    default: break;
  }
}

void UIWindowTouchDelivery::resolveRecognizers() {
  auto recognizers = touchRecognizers_;
  std::shared_ptr<UIGestureRecognizer> winner;
  // A recogniser that won on an earlier phase stays the winner that new recognitions must coexist
  // with; with several, the last in the list is taken.
  for (auto& gr : recognizers)
    if (gr->hasWon()) winner = gr;
  for (auto& gr : recognizers) {
    auto st = gr->state();
    bool recognised = st == UIGestureRecognizerState::Began || st == UIGestureRecognizerState::Ended;
    // Only gestures that have reached Began or Ended and are not yet decided are judged here.
    if (!recognised || gr->hasWon() || gr->isPendingRecognition()) continue;
    // The delegate and the touched view may stop it.
    auto d = gr->delegate.lock();
    bool allowed = (!d || d->gestureRecognizerShouldBegin(*gr)) &&
                   (!touchView_ || touchView_->gestureRecognizerShouldBegin(*gr));
    // With a winner already in place, a newcomer survives only if one of the two delegates allows
    // simultaneous recognition.
    if (allowed && winner) {
      auto wd = winner->delegate.lock();
      allowed = (d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*gr, *winner)) ||
                (wd && wd->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*winner, *gr));
    }
    if (!allowed) {
      gr->setState(UIGestureRecognizerState::Failed);
      continue;
    }
    // Its failure requirements are still open, so it waits; a later pass decides it once they have
    // failed.
    if (!gr->requirementsFailed()) {
      gr->setPending({});
      continue;
    }
    if (!winner) winner = gr;
    // The view hears touchesCancelled at most once per touch, and deliver sends it no later
    // phases.
    if (gr->cancelsTouchesInView && touchView_ && viewGetsTouch_ && !viewTouchCancelled_) {
      viewTouchCancelled_ = true;
      UITouchSet set{touch_};
      UIEvent event;
      event.touches = set;
      touchView_->touchesCancelled(set, &event);
    }
    gr->win({});
  }
  // The others that are still undecided lose to the winner unless they may run alongside it.
  if (!winner) return;
  for (auto& gr : recognizers) {
    // Only undecided rivals are judged; ones already won, waiting or finished keep their state.
    if (gr == winner || gr->hasWon() || gr->isPendingRecognition() || gr->finished()) continue;
    auto d = gr->delegate.lock();
    auto wd = winner->delegate.lock();
    bool together = (d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*gr, *winner)) ||
                    (wd && wd->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*winner, *gr));
    bool waitsForIt = false;
    for (auto& req : gr->failureRequirements())
      if (req.lock() == winner) waitsForIt = true;
    // A rival that requires the winner to fail is failed even when simultaneous recognition is
    // allowed.
    if (!together || waitsForIt) gr->setState(UIGestureRecognizerState::Failed);
  }
}

void UIWindowTouchDelivery::recognizerStateChanged(UIGestureRecognizer& recognizer) {
  if (!touch_) return;
  auto it = std::find_if(touchRecognizers_.begin(), touchRecognizers_.end(),
                         [&](const std::shared_ptr<UIGestureRecognizer>& gr) { return gr.get() == &recognizer; });
  // A recogniser that is not part of the live touch causes no arbitration.
  if (it == touchRecognizers_.end()) return;
  resolveRecognizers();
}

void UIWindowTouchDelivery::finish() {
  auto recognizers = std::move(touchRecognizers_);
  // The moved-from vector is in an unspecified state, so it is emptied explicitly.
  touchRecognizers_.clear();
  for (auto& gr : recognizers) {
    // Waiting recognisers are not reset, so they can still be decided after this touch.
    if (gr->isPendingRecognition()) continue;
    // A tap recogniser waiting for its next tap stays as it is.
    if (gr->state() == UIGestureRecognizerState::Possible) continue;
    gr->reset();
  }
  touch_.reset();
  touchView_.reset();
}
