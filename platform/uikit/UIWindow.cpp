/*
 * A window sizes itself to the main screen unless given a frame, registers with the application
 * when created and unregisters when destroyed, and ends the responder chain. Setting the root
 * controller wraps the swap of the old and new root views in both controllers' appearance
 * transitions. layoutTree refreshes the navigation bars recorded on the window before laying out
 * the tree. Subviews with an overlay level are kept above the rest whenever the subviews are
 * reordered. Touches go to the owned UIWindowTouchDelivery, which calls back into the window for
 * layout and hit testing.
 */
#include "uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "foundation/NSRunLoop.h"
#include "uikit/UIApplication.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindowTouchDelivery.h"

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}
UIWindow::UIWindow(CGRect frame) : UIView(frame), touches_(std::make_unique<UIWindowTouchDelivery>(*this)) {}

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
  // Keeps the window alive through the appearance callbacks below, whatever they release.
  auto keep = shared_from_this();
  auto old = std::move(root_);
  root_ = vc;
  // Both roots begin their transitions before any view moves and end them after the new view is in
  // place, so each controller sees begin, then the view change, then end.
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
    // Index 0 puts the root view beneath every other subview, so overlays already on the window
    // stay above it.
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

void UIWindow::addNavigationBar(Passkey<UIView>, const std::shared_ptr<UINavigationBar>& bar) {
  for (const auto& b : bars_)
    if (b.lock() == bar) return;
  bars_.push_back(bar);
}

void UIWindow::layoutTree() {
  auto keep = shared_from_this();
  // Drops bars whose object is gone or that now sit on another window or none, so only bars still
  // on this window are refreshed.
  std::erase_if(bars_, [this](const std::weak_ptr<UINavigationBar>& b) {
    auto bar = b.lock();
    return !bar || bar->window().get() != this;
  });
  // The loop runs over a copy, so a refresh that adds to bars_ does not disturb it.
  auto bars = bars_;
  for (const auto& b : bars)
    if (auto bar = b.lock()) bar->refreshItem();
  layoutIfNeeded();
}

void UIWindow::subviewsReordered() {
  // bringSubviewToFront below reorders the subviews again; the flag turns that nested call into a
  // no-op.
  if (keepingOverlaysInFront_) return;
  keepingOverlaysInFront_ = true;
  std::vector<std::shared_ptr<UIView>> front;
  for (const auto& v : subviews())
    if (v->overlayLevel() > 0) front.push_back(v);
  std::stable_sort(front.begin(), front.end(), [](const auto& a, const auto& b) { return a->overlayLevel() < b->overlayLevel(); });
  // Only what is out of place moves, so overlays of one level keep their own order (the newest
  // on top).
  const auto& subs = subviews();
  // Overlays are in place when the last front.size() subviews equal the sorted list. E.g. [a, o1,
  // b, o2] with levels 0, 1, 0, 2 sorts to [o1, o2]; the tail [b, o2] differs, so o1 and then o2
  // are brought forward, giving [a, b, o1, o2]. A second call finds them in place and moves
  // nothing.
  bool inPlace = subs.size() >= front.size() && std::equal(front.begin(), front.end(), subs.end() - static_cast<std::ptrdiff_t>(front.size()));
  if (!inPlace)
    for (const auto& v : front) bringSubviewToFront(v);
  keepingOverlaysInFront_ = false;
}

std::shared_ptr<UIView> UIWindow::tap(CGPoint point) {
  // The hit view comes from Began; Ended is sent at the same point so the tap has no movement.
  auto hit = sendTouch(UITouchPhase::Began, point);
  sendTouch(UITouchPhase::Ended, point);
  return hit;
}

std::shared_ptr<UIView> UIWindow::sendTouch(UITouchPhase phase, CGPoint point) {
  auto keep = shared_from_this();
  return touches_->send(phase, point);
}

const std::shared_ptr<UITouch>& UIWindow::currentTouch() const { return touches_->currentTouch(); }

void UIWindow::recognizerStateChanged(Passkey<UIGestureRecognizer>, UIGestureRecognizer& recognizer) {
  auto keep = shared_from_this();
  touches_->recognizerStateChanged(recognizer);
}
