/*
 * Runs a container in which the root controller's view sits in front of optional left and right
 * views, and sliding the root along x uncovers one side. Drags and the show calls both end in
 * moveRootViewWithState, which animates updateRootViewOriginX. That method in turn calls whichever
 * changeRootView, changeLeftView and changeRightView closures setTransitionStyle has installed.
 * The field state (0 root, 1 left, 2 right) is shared by every path: canPanRight and canPanLeft
 * set it and unhide the matching side, and the animation's completion reads it to switch the
 * closing tap on or off. The recognizers exist only once viewDidLoad has run.
 */
#include "app/WmMenuController.h"

#include <cmath>

#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIView.h"

namespace {
// The three controllers are held as weak pointers, so every view lookup goes through here; a
// released controller gives null and each caller then skips that view.
std::shared_ptr<UIView> viewOf(const std::weak_ptr<UIViewController>& vc) {
  auto c = vc.lock();
  return c ? c->view() : nullptr;
}
// Both a leftward and a rightward offset give the same scale, e.g. -110.7 gives 110.
double whole(double x) { return std::trunc(std::fabs(x)); }
}  // namespace

std::shared_ptr<WmMenuController> WmMenuController::initWithRootViewController(std::shared_ptr<UIViewController> root,
                                                                              std::shared_ptr<UIViewController> left,
                                                                              std::shared_ptr<UIViewController> right) {
  auto menu = std::make_shared<WmMenuController>();
  menu->root_ = root;
  menu->left_ = left;
  menu->right_ = right;
  // The root's result is not kept; only the two sides' results record whether a side can be
  // opened.
  menu->addViewController(root);
  menu->hasRight_ = false;
  menu->hasLeft_ = menu->addViewController(left);
  menu->hasRight_ = menu->addViewController(right);
  menu->maxRightOffset = 220;
  menu->maxLeftOffset = 220;
  // Before viewDidLoad pan_ is still null, so this only stores the flag, which viewDidLoad then
  // applies to the new recognizer.
  menu->setPanEnabel(true);
  // Style 0 installs only changeRootView, so the root slides while the side views stay still.
  menu->setTransitionStyle(0);
  menu->duration = static_cast<double>(0.3f);
  return menu;
}

bool WmMenuController::addViewController(const std::shared_ptr<UIViewController>& vc) {
  if (!vc) return false;
  addChildViewController(vc);
  vc->didMoveToParentViewController(self());
  return true;
}

void WmMenuController::viewDidLoad() {
  auto v = view();
  // The root is added last so it lies on top and covers whichever side view is unhidden.
  for (const auto& side : {left_, right_, root_}) {
    if (auto sv = viewOf(side)) v->addSubview(sv);
  }
  auto self = this->self();
  pan_ = UIPanGestureRecognizer::initWithTarget(self, &WmMenuController::panGestureRecognizer);
  pan_->setEnabled(panEnabel_);
  // With this controller as delegate, gestureRecognizerShouldBegin limits both recognizers to
  // touches inside the root's frame.
  pan_->delegate = self;
  v->addGestureRecognizer(pan_);
  tap_ = UITapGestureRecognizer::initWithTarget(self, &WmMenuController::tapGestureRecognizer);
  // The tap starts off; the completion in moveRootViewWithState turns it on only while a side is
  // open.
  tap_->setEnabled(false);
  tap_->delegate = self;
  v->addGestureRecognizer(tap_);
}

void WmMenuController::setPanEnabel(bool enabled) {
  panEnabel_ = enabled;
  if (pan_) pan_->setEnabled(enabled);
}

// A positive root x uncovers the left view. When state is already 1 it returns at once; otherwise
// it sets state 1 during the drag itself, before any release, and hides the right view so only the
// left one shows behind the root.
bool WmMenuController::canPanRight() {
  if (!hasLeft_) return false;
  if (state == 1) return true;
  state = 1;
  if (auto l = viewOf(left_)) l->setHidden(false);
  if (auto r = viewOf(right_)) r->setHidden(true);
  return true;
}

bool WmMenuController::canPanLeft() {
  if (!hasRight_) return false;
  if (state == 2) return true;
  state = 2;
  if (auto r = viewOf(right_)) r->setHidden(false);
  if (auto l = viewOf(left_)) l->setHidden(true);
  return true;
}

void WmMenuController::showRootViewController(bool animated) {
  // State is reset before animating so that the completion sees 0, turns the tap off and gives
  // touches back to the root.
  state = 0;
  moveRootViewWithState(0, 0, 1, animated);
}

void WmMenuController::showLeftViewController(bool animated) {
  // The left side opens by moving the root right by maxRightOffset, e.g. to x 220.
  if (canPanRight()) moveRootViewWithState(1, maxRightOffset, 1, animated);
}

void WmMenuController::showRightViewController(bool animated) {
  if (canPanLeft()) moveRootViewWithState(2, -maxLeftOffset, 1, animated);
}

void WmMenuController::moveRootViewWithState(unsigned, double end, double, bool animated) {
  std::weak_ptr<WmMenuController> weak = self();
  // The parameters are ignored; the field state picks ease-in while a side opens and ease-out on
  // the way back. Without animation the duration is 0.
  const unsigned options = state != 0 ? UIViewAnimationOptionCurveEaseIn : UIViewAnimationOptionCurveEaseOut;
  UIView::animateWithDuration(
      animated ? duration : 0, 0, options,
      [weak, end] {
        if (auto s = weak.lock()) s->updateRootViewOriginX(end);
      },
      [weak](bool) {
        auto s = weak.lock();
        if (!s) return;
        // While a side is open the root's own content takes no touches, and the tap on the
        // container brings it back.
        const bool open = s->state != 0;
        if (s->tap_) s->tap_->setEnabled(open);
        if (auto root = viewOf(s->root_)) root->setUserInteractionEnabled(!open);
      });
}

void WmMenuController::updateRootViewOriginX(double x) {
  // Side closures run only when that side has a screen; the root closure runs whenever one is set.
  if (changeRootView) changeRootView(x);
  if (hasRight_ && changeRightView) changeRightView(x);
  if (hasLeft_ && changeLeftView) changeLeftView(x);
}

void WmMenuController::panGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
  auto root = viewOf(root_);
  if (!pan || !root) return;
  switch (pan->state()) {
    case UIGestureRecognizerState::Changed: {
      // The translation is set back to zero after each change, so each event carries only the
      // newest movement. Adding it to the root's origin gives the new x, e.g. root at 100 and a
      // 12-point move give 112.
      const double x = pan->translationInView(pan->view()).x + root->frame().origin.x;
      // The sign of x picks the side, with 0 counted as right. If that side has no screen, the
      // root stays where it is.
      const bool allowed = x > 0 ? canPanRight() : canPanLeft();
      if (allowed) updateRootViewOriginX(x);
      pan->setTranslation(CGPointMake(0, 0), pan->view());
      break;
    }
    case UIGestureRecognizerState::Ended: {
      const double x = root->frame().origin.x;
      double end = 0;
      if (state == 1) {
        // On release the root snaps to the nearer end. With maxRightOffset 220, x 100 is below 110
        // and goes back to root, while x 150 opens fully to 220.
        if (x < 0.5 * maxRightOffset) {
          state = 0;
        } else {
          end = maxRightOffset;
        }
      } else if (state == 2) {
        if (x > -0.5 * maxLeftOffset) {
          state = 0;
        } else {
          end = -maxLeftOffset;
        }
      }
      moveRootViewWithState(state, end, 1, true);
      break;
    }
    default:
      break;
  }
}

void WmMenuController::tapGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (recognizer && recognizer->state() == UIGestureRecognizerState::Ended) showRootViewController(true);
}

bool WmMenuController::gestureRecognizerShouldBegin(UIGestureRecognizer& gr) {
  auto root = viewOf(root_);
  if (!root) return false;
  // The touch point is taken in the container view's coordinates, the same space as the root's
  // frame; without a root nothing begins.
  return CGRectContainsPoint(root->frame(), gr.locationInView(view()));
}

bool WmMenuController::gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer& gr, const UITouch& touch) {
  if (&gr == tap_.get()) {
    auto touched = touch.view.lock();
    // Touches on a table cell's content view are kept from the tap, so rows in a side menu can
    // still be selected; the pan gets every touch.
    if (touched && touched->className() == "UITableViewCellContentView") return false;
  }
  return true;
}

void WmMenuController::setTransitionStyle(unsigned style) {
  transitionStyle_ = style;
  std::weak_ptr<WmMenuController> weak = self();
  // These getters fetch each view at call time through a weak pointer, so the closures keep
  // neither the controller nor an old view alive. A style leaves any closure it does not assign as
  // it was, and styles above 3 change only the stored number.
  auto rootView = [weak] { auto s = weak.lock(); return s ? viewOf(s->root_) : nullptr; };
  auto leftView = [weak] { auto s = weak.lock(); return s ? viewOf(s->left_) : nullptr; };
  auto rightView = [weak] { auto s = weak.lock(); return s ? viewOf(s->right_) : nullptr; };
  switch (style) {
    case 0:
      changeRootView = [rootView](double x) {
        if (auto v = rootView()) v->setX(x);
      };
      break;
    case 1:
      changeLeftView = [weak, leftView](double x) {
        auto s = weak.lock();
        auto v = leftView();
        if (!s || !v) return;
        // Scales the side from 0.9 with the root closed to 1.0 at full offset, e.g. 220 / 2200 +
        // 0.9 = 1.0.
        const double k = whole(x) / (s->maxRightOffset * 10) + 0.9;
        v->setTransform(CGAffineTransformMakeScale(k, k));
      };
      changeRightView = [weak, rightView](double x) {
        auto s = weak.lock();
        auto v = rightView();
        if (!s || !v) return;
        const double k = whole(x) / (s->maxLeftOffset * 10) + 0.9;
        v->setTransform(CGAffineTransformMakeScale(k, k));
      };
      break;
    case 2:
      changeRootView = [rootView](double x) {
        auto v = rootView();
        if (!v) return;
        // Shrinks the root as it moves, e.g. at x 220 the scale is 1 - 660 / 3200, about 0.79.
        const double k = 1 - 3 * whole(x) / 3200;
        v->layer()->setTransform(CATransform3DMakeScale(k, k, 1));
        v->setX(x);
      };
      changeLeftView = nullptr;
      changeRightView = nullptr;
      break;
    case 3:
      changeRootView = [rootView](double x) {
        auto v = rootView();
        if (!v) return;
        const double k = 1 - 3 * whole(x) / 3200;
        v->setTransform(CGAffineTransformMakeScale(k, k));
        v->setX(x);
      };
      changeLeftView = [weak, leftView](double x) {
        auto s = weak.lock();
        auto v = leftView();
        if (!s || !v) return;
        // Grows the side from 0.7 to 1.0 as x goes from 0 to maxRightOffset.
        const double k = 3 * whole(x) / (s->maxRightOffset * 10) + 0.7;
        v->setTransform(CGAffineTransformMakeScale(k, k));
        // Moves the left view from -44 at x 0 to 0 at x 220 (with a maximum of 220), so it slides
        // in more slowly than the root.
        v->setX((x - s->maxRightOffset) / 5);
      };
      changeRightView = [weak, rightView](double x) {
        auto s = weak.lock();
        auto v = rightView();
        if (!s || !v) return;
        const double k = 3 * whole(x) / (s->maxLeftOffset * 10) + 0.7;
        v->setTransform(CGAffineTransformMakeScale(k, k));
        // Here x is negative, so with a maximum of 220 the right view goes from 44 at x 0 to 0 at
        // x -220.
        v->setX((s->maxLeftOffset + x) / 5);
      };
      break;
    default:
      break;
  }
}

std::shared_ptr<WmMenuController> WmMenuController::menuController(const std::shared_ptr<UIViewController>& vc) {
  // The search starts at the controller's parent, so a WmMenuController passed in finds only an
  // outer one.
  for (auto p = vc ? vc->parentViewController() : nullptr; p; p = p->parentViewController()) {
    if (auto m = std::dynamic_pointer_cast<WmMenuController>(p)) return m;
  }
  return nullptr;
}
