/*
 * Keeps the stack of child controllers and the view hierarchy in step with it: only the top
 * controller's view sits in this controller's view, below the bar. Each stack change edits stack_
 * first, then calls show, which swaps the views, rebuilds the bar item and lays out. When this
 * controller is appearing, show brackets that work with appearance calls. The containment calls
 * willMove, removeFromParent and didMove wrap show. Until the view loads, show only updates the
 * tab bar, and loadView installs the top view later.
 */
#include "uikit/UINavigationController.h"

#include <algorithm>

#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIView.h"

namespace {
// An opaque, visible bar pushes content down to y 64, the sum of these two.
constexpr double kBarTop = 20;
constexpr double kBarHeight = 44;
}  // namespace

UINavigationController::UINavigationController() = default;

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> root) {
  if (root) stack_.push_back(std::move(root));
}

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UINavigationBar> UINavigationController::navigationBar() {
  // Made on first use at the main screen's width; layoutContent later resets its frame to the
  // view's width.
  if (!bar_) bar_ = UINavigationBar::create(CGRectMake(0, kBarTop, UIScreen::mainScreen().bounds().size.width, kBarHeight));
  return bar_;
}

std::shared_ptr<UIGestureRecognizer> UINavigationController::interactivePopGestureRecognizer() {
  // Only created here, on demand; nothing in this file attaches it to a view.
  if (!popGesture_) popGesture_ = std::make_shared<UIGestureRecognizer>();
  return popGesture_;
}

void UINavigationController::loadView() {
  setView(UIView::create(UIScreen::mainScreen().bounds()));
  auto v = viewIfLoaded();
  // Controllers given to the constructor become children now that this one is shared.
  for (auto& vc : stack_)
    if (vc->parentViewController().get() != this) addChildViewController(vc);
  // Only the top screen's view is added; lower screens' views are not added here.
  if (auto top = topViewController()) {
    top->view()->setFrame(v->bounds());
    v->addSubview(top->view());
    top->didMoveToParentViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
  }
  // The bar goes in after the top view so it stays above it; show keeps that by inserting each new
  // top view below the bar.
  v->addSubview(navigationBar());
  updateBar();
  layoutContent();
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  auto top = topViewController();
  // Only one level of presentation is followed.
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenForAppearanceForwarding() const {
  auto top = topViewController();
  // Appearance calls go only to the top screen, and only while its view is actually inside this
  // controller's view.
  if (top && top->viewIfLoaded() && viewIfLoaded() && top->viewIfLoaded()->isDescendantOfView(viewIfLoaded())) return {top};
  return {};
}

void UINavigationController::show(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                                  bool animated) {
  updateTabBar();
  // The tab bar is updated even before the view loads, since it depends only on the stack.
  if (!isViewLoaded()) return;
  auto v = viewIfLoaded();
  // Appearance calls are sent only when this controller is itself appearing; a stack that is off
  // screen changes silently.
  bool visible = isAppearing();
  if (visible) {
    // When from equals to, as when setViewControllers keeps the same top, that controller gets no
    // disappear calls and its view stays.
    if (from && from != to) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  if (to) {
    auto tv = to->view();
    v->insertSubviewBelow(tv, navigationBar());
  }
  if (from && from != to && from->viewIfLoaded()) from->viewIfLoaded()->removeFromSuperview();
  updateBar();
  layoutContent();
  if (visible) {
    if (from && from != to) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  }
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> vc, bool animated) {
  // A null or already stacked controller is ignored, so each controller is in the stack at most
  // once.
  if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
  // Adopts controllers passed to the constructor if loadView has not yet run to do it.
  for (auto& existing : stack_)
    if (existing->parentViewController() != self) addChildViewController(existing);
  auto from = topViewController();
  addChildViewController(vc);
  stack_.push_back(vc);
  show(from, vc, animated);
  // didMove comes after show, so it follows the appearance calls.
  vc->didMoveToParentViewController(self);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  // Holds this controller alive while the popped child's callbacks run, in case they drop the last
  // outside reference.
  auto keep = shared_from_this();
  auto popped = stack_.back();
  stack_.pop_back();
  popped->willMoveToParentViewController(nullptr);
  show(popped, topViewController(), animated);
  popped->removeFromParentViewController();
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& vc, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  // Nothing is popped when vc is absent or already on top.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  auto keep = shared_from_this();
  // Copied before erasing, e.g. stack [A, B, C, D] popped to B returns [C, D] and leaves [A, B].
  std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
  auto from = topViewController();
  stack_.erase(it + 1, stack_.end());
  for (auto& p : popped) p->willMoveToParentViewController(nullptr);
  show(from, vc, animated);
  for (auto& p : popped) p->removeFromParentViewController();
  return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> vcs, bool animated) {
  auto keep = shared_from_this();
  auto self = std::static_pointer_cast<UIViewController>(keep);
  auto from = topViewController();
  auto old = stack_;
  // The new list is taken as given, and old controllers are still in `old` for the removal step
  // below.
  stack_ = std::move(vcs);
  for (auto& vc : stack_)
    if (vc->parentViewController() != self) addChildViewController(vc);
  show(from, topViewController(), animated);
  // Controllers missing from the new list leave their parent only after show has swapped the
  // views.
  for (auto& vc : old)
    if (std::find(stack_.begin(), stack_.end(), vc) == stack_.end()) vc->removeFromParentViewController();
  // didMove goes to every controller in the new stack, including those that were already children.
  for (auto& vc : stack_) vc->didMoveToParentViewController(self);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  (void)animated;
  barHidden_ = hidden;
  navigationBar()->setHidden(hidden);
  layoutContent();
}

void UINavigationController::updateBar() {
  auto top = topViewController();
  // The bar is owned by this controller, so the back action holds only a weak reference; a tap
  // after the controller is gone does nothing.
  std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(shared_from_this());
  // A back button is offered only when there is something below the top to pop to.
  navigationBar()->setItem(top ? top->navigationItem() : nullptr, stack_.size() > 1, [weak] {
    if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock())) self->popViewControllerAnimated(true);
  });
}

void UINavigationController::updateTabBar() {
  auto tab = tabBarController();
  if (!tab) return;
  bool hide = false;
  // Index 0, the root, is skipped: the tab bar hides only when some pushed screen asks for it.
  for (std::size_t i = 1; i < stack_.size(); ++i) hide = hide || stack_[i]->hidesBottomBarWhenPushed;
  tab->tabBar()->setHidden(hide);
}

void UINavigationController::viewWillLayoutSubviews() { layoutContent(); }

double UINavigationController::barOverlap() {
  // For example, a shown translucent bar gives 64, and a hidden or opaque one gives 0.
  return !barHidden_ && navigationBar()->translucent ? kBarTop + kBarHeight : 0;
}

void UINavigationController::layoutContent() {
  auto v = viewIfLoaded();
  if (!v) return;
  CGRect b = v->bounds();
  auto bar = navigationBar();
  bar->setFrame(CGRectMake(0, kBarTop, b.size.width, kBarHeight));
  if (auto top = topViewController(); top && top->viewIfLoaded()) {
    bool under = barHidden_ || bar->translucent;
    // For example, on a 568-high view with a visible opaque bar, the top view gets y 64 and height
    // 504; otherwise it fills the view from y 0.
    double y = under ? 0 : kBarTop + kBarHeight;
    top->viewIfLoaded()->setFrame(CGRectMake(0, y, b.size.width, b.size.height - y));
    top->adjustScrollViewInsets();
  }
  // The item only decides whether layout is marked; layoutIfNeeded runs either way.
  if (auto item = bar->topItem()) bar->setNeedsLayout();
  bar->layoutIfNeeded();
}
