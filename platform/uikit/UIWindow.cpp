#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIAlertBox.h"
#include "uikit/UIApplication.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}
UIWindow::UIWindow(CGRect frame) : UIView(frame) {}

UIWindow::~UIWindow() { UIApplication::sharedApplication().unregisterWindow(this); }

void UIWindow::didCreate() { UIApplication::sharedApplication().registerWindow(self()); }

std::shared_ptr<UIWindow> UIWindow::window() const {
  return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIResponder>(shared_from_this()));
}

std::shared_ptr<UIResponder> UIWindow::nextResponder() const {
  // The application is not a shared object; the chain ends at the window.
  return nullptr;
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> vc) {
  if (vc == root_) return;
  auto keep = shared_from_this();
  auto old = std::move(root_);
  root_ = vc;
  if (old) old->beginAppearanceTransition(false, false);
  if (vc) vc->beginAppearanceTransition(true, false);
  if (old) {
    // What the old root presents leaves with it.
    if (auto presented = old->presentedViewController())
      if (auto pv = presented->viewIfLoaded()) pv->removeFromSuperview();
    if (auto ov = old->viewIfLoaded()) ov->removeFromSuperview();
  }
  if (vc) {
    auto v = vc->view();
    v->setFrame(bounds());
    insertSubview(v, 0);
  }
  if (old) old->endAppearanceTransition();
  if (vc) vc->endAppearanceTransition();
  layoutTree();
  // `old` goes here: the old tree is released unless something else still holds it.
}

void UIWindow::makeKeyWindow() {
  auto self = std::static_pointer_cast<UIWindow>(shared_from_this());
  UIApplication::sharedApplication().registerWindow(self);
  UIApplication::sharedApplication().setKeyWindow(self);
}

void UIWindow::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
  layoutTree();
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication().keyWindow().get() == this; }

namespace {
void refreshBars(const std::shared_ptr<UIView>& v) {
  if (auto bar = std::dynamic_pointer_cast<UINavigationBar>(v)) bar->refreshItem();
  for (auto& s : v->subviews()) refreshBars(s);
}
}  // namespace

void UIWindow::layoutTree() {
  auto self = std::static_pointer_cast<UIView>(shared_from_this());
  refreshBars(self);
  layoutIfNeeded();
}

void UIWindow::subviewsReordered() {
  if (keepingOverlaysInFront_) return;
  keepingOverlaysInFront_ = true;
  std::vector<std::shared_ptr<UIView>> keyboards, boxes;
  for (const auto& v : subviews()) {
    if (std::dynamic_pointer_cast<UIKeyboard>(v)) keyboards.push_back(v);
    else if (std::dynamic_pointer_cast<UIAlertBox>(v)) boxes.push_back(v);
  }
  // Only what is out of place moves, so the boxes keep their own order (the newest on top).
  std::vector<std::shared_ptr<UIView>> front = keyboards;
  front.insert(front.end(), boxes.begin(), boxes.end());
  const auto& subs = subviews();
  bool inPlace = subs.size() >= front.size() && std::equal(front.begin(), front.end(), subs.end() - static_cast<std::ptrdiff_t>(front.size()));
  if (!inPlace)
    for (const auto& v : front) bringSubviewToFront(v);
  keepingOverlaysInFront_ = false;
}

std::shared_ptr<UIView> UIWindow::tap(CGPoint point) {
  auto hit = sendTouch(UITouchPhase::Began, point);
  sendTouch(UITouchPhase::Ended, point);
  return hit;
}

std::shared_ptr<UIView> UIWindow::sendTouch(UITouchPhase phase, CGPoint point) {
  auto keep = shared_from_this();
  if (phase == UITouchPhase::Began) {
    if (touch_) {
      touch_->phase = UITouchPhase::Cancelled;
      deliver(UITouchPhase::Cancelled);
      finishTouch();
    }
    layoutTree();
    static double lastEnd = -1;
    static CGPoint lastPoint{};
    static int lastCount = 0;
    touch_ = std::make_shared<UITouch>();
    touch_->window = std::static_pointer_cast<UIWindow>(shared_from_this());
    touch_->windowLocation = touch_->previousWindowLocation = point;
    touch_->timestamp = NSRunLoop::main().now();
    bool repeat = lastEnd >= 0 && touch_->timestamp - lastEnd <= 0.35 &&
                  std::hypot(point.x - lastPoint.x, point.y - lastPoint.y) <= 10;
    touch_->tapCount = repeat ? lastCount + 1 : 1;
    lastCount = touch_->tapCount;
    lastPoint = point;
    lastEnd = touch_->timestamp;
    touchView_ = hitTest(point, nullptr);
    touch_->view = touchView_;
    touchRecognizers_.clear();
    viewTouchCancelled_ = false;
    viewGetsTouch_ = touchView_ != nullptr;
    for (auto v = touchView_; v; v = v->superview()) {
      for (auto& gr : v->gestureRecognizers()) {
        if (!gr->isEnabled()) continue;
        if (auto d = gr->delegate.lock(); d && !d->gestureRecognizer_shouldReceiveTouch(*gr, *touch_)) continue;
        touchRecognizers_.push_back(gr);
      }
    }
    deliver(UITouchPhase::Began);
    return touchView_;
  }
  if (!touch_) return nullptr;
  touch_->previousWindowLocation = touch_->windowLocation;
  touch_->windowLocation = point;
  touch_->phase = phase;
  touch_->timestamp = NSRunLoop::main().now();
  auto hit = touchView_;
  deliver(phase);
  if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled) finishTouch();
  return hit;
}

void UIWindow::deliver(UITouchPhase phase) {
  UITouchSet set{touch_};
  UIEvent event;
  event.touches = set;
  auto recognizers = touchRecognizers_;
  for (auto& gr : recognizers) {
    if (gr->pendingRecognition || gr->finished() || !gr->isEnabled()) continue;
    gr->setTouch(touch_);
    switch (phase) {
      case UITouchPhase::Began: gr->touchesBegan(*touch_); break;
      case UITouchPhase::Moved: gr->touchesMoved(*touch_); break;
      case UITouchPhase::Ended: gr->touchesEnded(*touch_); break;
      case UITouchPhase::Cancelled: gr->touchesCancelled(*touch_); break;
      default: break;
    }
  }
  bool ended = phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled;
  // Recognisers decide first on the way in; on the way out the view is told before the end is
  // resolved only when no recogniser cancels it.
  if (phase == UITouchPhase::Began || phase == UITouchPhase::Moved) resolveRecognizers(false);
  else resolveRecognizers(true);
  if (!touchView_ || !viewGetsTouch_) return;
  if (viewTouchCancelled_) return;
  switch (phase) {
    case UITouchPhase::Began: touchView_->touchesBegan(set, &event); break;
    case UITouchPhase::Moved: touchView_->touchesMoved(set, &event); break;
    case UITouchPhase::Ended: touchView_->touchesEnded(set, &event); break;
    case UITouchPhase::Cancelled: touchView_->touchesCancelled(set, &event); break;
    default: break;
  }
  (void)ended;
}

void UIWindow::resolveRecognizers(bool touchEnded) {
  (void)touchEnded;
  auto recognizers = touchRecognizers_;
  std::shared_ptr<UIGestureRecognizer> winner;
  for (auto& gr : recognizers)
    if (gr->hasWon()) winner = gr;
  for (auto& gr : recognizers) {
    auto st = gr->state();
    bool recognised = st == UIGestureRecognizerState::Began || st == UIGestureRecognizerState::Ended;
    if (!recognised || gr->hasWon() || gr->pendingRecognition) continue;
    // The delegate and the touched view may stop it.
    auto d = gr->delegate.lock();
    bool allowed = (!d || d->gestureRecognizerShouldBegin(*gr)) &&
                   (!touchView_ || touchView_->gestureRecognizerShouldBegin(*gr));
    if (allowed && winner) {
      auto wd = winner->delegate.lock();
      allowed = (d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*gr, *winner)) ||
                (wd && wd->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*winner, *gr));
    }
    if (!allowed) {
      gr->setState(UIGestureRecognizerState::Failed);
      continue;
    }
    if (!gr->requirementsFailed()) {
      gr->setPending();
      continue;
    }
    if (!winner) winner = gr;
    if (gr->cancelsTouchesInView && touchView_ && viewGetsTouch_ && !viewTouchCancelled_) {
      viewTouchCancelled_ = true;
      UITouchSet set{touch_};
      UIEvent event;
      event.touches = set;
      touchView_->touchesCancelled(set, &event);
    }
    gr->win();
  }
  // The others that are still undecided lose to the winner unless they may run alongside it.
  if (!winner) return;
  for (auto& gr : recognizers) {
    if (gr == winner || gr->hasWon() || gr->pendingRecognition || gr->finished()) continue;
    auto d = gr->delegate.lock();
    auto wd = winner->delegate.lock();
    bool together = (d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*gr, *winner)) ||
                    (wd && wd->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(*winner, *gr));
    bool waitsForIt = false;
    for (auto& req : gr->failureRequirements())
      if (req.lock() == winner) waitsForIt = true;
    if (!together || waitsForIt) gr->setState(UIGestureRecognizerState::Failed);
  }
}

void UIWindow::recognizerStateChanged(UIGestureRecognizer& recognizer) {
  if (!touch_) return;
  auto it = std::find_if(touchRecognizers_.begin(), touchRecognizers_.end(),
                         [&](const std::shared_ptr<UIGestureRecognizer>& gr) { return gr.get() == &recognizer; });
  if (it == touchRecognizers_.end()) return;
  auto keep = shared_from_this();
  resolveRecognizers(false);
}

void UIWindow::finishTouch() {
  auto recognizers = std::move(touchRecognizers_);
  touchRecognizers_.clear();
  for (auto& gr : recognizers) {
    if (gr->pendingRecognition) continue;
    // A tap recogniser waiting for its next tap stays as it is.
    if (gr->state() == UIGestureRecognizerState::Possible) continue;
    gr->reset();
  }
  touch_.reset();
  touchView_.reset();
}
