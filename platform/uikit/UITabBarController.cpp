/*
 * Manages tab children. tabs_ holds the child controllers, selected_ indexes the shown one, and a
 * lazily made tab bar shows their items. setViewControllers and select both swap the old and new
 * child views under the tab bar, wrapped in begin/end appearance transitions while the controller
 * is appearing. layoutContent sizes the views whenever layout runs.
 */
#include "uikit/UITabBarController.h"

#include <algorithm>

#include "uikit/UIColor.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIView.h"

namespace {
constexpr double kTabBarHeight = 49;
}

UITabBarController::UITabBarController() = default;
UITabBarController::~UITabBarController() = default;

std::shared_ptr<UITabBar> UITabBarController::tabBar() {
  if (!tabBar_) {
    CGRect s = UIScreen::mainScreen().bounds();
    // The tab bar starts at the bottom of the main screen; layoutContent later refits it to the
    // controller's view.
    tabBar_ = std::make_shared<UITabBar>(CGRectMake(0, s.size.height - kTabBarHeight, s.size.width, kTabBarHeight));
    tabBar_->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    // The controller owns the tab bar, and the tab bar owns the closure, so the closure holds the
    // controller weakly. Taps use fromTap = true, so the delegate is consulted.
    std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(shared_from_this());
    tabBar_->onSelect = [weak](int index) {
      if (auto self = std::static_pointer_cast<UITabBarController>(weak.lock())) self->select(index, true);
    };
  }
  return tabBar_;
}

void UITabBarController::loadView() {
  setView(UIView::create(UIScreen::mainScreen().bounds()));
  auto v = viewIfLoaded();
  // The tab bar is added first so the selected child's view can be inserted below it.
  v->addSubview(tabBar());
  if (auto sel = selectedViewController()) {
    v->insertSubviewBelow(sel->view(), tabBar());
  }
  layoutContent();
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
  return selected_ >= 0 && selected_ < static_cast<int>(tabs_.size()) ? tabs_[static_cast<std::size_t>(selected_)] : nullptr;
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> vcs, bool animated) {
  (void)animated;
  // keep holds the controller alive through the child callbacks below.
  auto keep = shared_from_this();
  auto self = std::static_pointer_cast<UIViewController>(keep);
  auto old = selectedViewController();
  // Whether the controller is appearing is read before anything changes, and the transitions below
  // use that value.
  bool visible = isAppearing();
  for (auto& vc : tabs_)
    if (std::find(vcs.begin(), vcs.end(), vc) == vcs.end()) vc->removeFromParentViewController();
  tabs_ = std::move(vcs);
  std::vector<std::shared_ptr<UITabBarItem>> items;
  for (auto& vc : tabs_) {
    // Only controllers not already parented here are added, so children kept between lists are not
    // added twice.
    if (vc->parentViewController() != self) addChildViewController(vc);
    items.push_back(vc->tabBarItem());
  }
  tabBar()->setItems(items);
  // The old selection is clamped into the new range. For example, 4 with 3 tabs becomes 2, -1 with
  // any tabs becomes 0, and an empty list gives -1.
  selected_ = tabs_.empty() ? -1 : std::clamp(selected_, 0, static_cast<int>(tabs_.size()) - 1);
  auto now = selectedViewController();
  if (old != now && isViewLoaded()) {
    if (visible && old && old->isAppearing()) old->beginAppearanceTransition(false, false);
    if (visible && now) now->beginAppearanceTransition(true, false);
    if (old && old->viewIfLoaded()) old->viewIfLoaded()->removeFromSuperview();
    if (now) viewIfLoaded()->insertSubviewBelow(now->view(), tabBar());
    layoutContent();
    if (visible && old) old->endAppearanceTransition();
    if (visible && now) now->endAppearanceTransition();
  }
  tabBar()->setSelectedIndex(selected_);
  // Every tab, including ones that were already children, gets didMoveToParentViewController.
  for (auto& vc : tabs_) vc->didMoveToParentViewController(self);
}

void UITabBarController::setSelectedIndex(int index) { select(index, false); }

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& vc) {
  auto it = std::find(tabs_.begin(), tabs_.end(), vc);
  if (it != tabs_.end()) select(static_cast<int>(it - tabs_.begin()), false);
}

void UITabBarController::select(int index, bool fromTap) {
  // Out-of-range indexes return before the delegate is asked.
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  auto keep = shared_from_this();
  auto now = tabs_[static_cast<std::size_t>(index)];
  auto d = delegate.lock();
  // Only a tap asks the delegate; setSelectedIndex and setSelectedViewController bypass it and
  // never send didSelect.
  if (fromTap && d && !d->tabBarController_shouldSelectViewController(*this, now)) return;
  auto old = selectedViewController();
  selected_ = index;
  // The tab bar is updated even when the same tab is chosen again; views swap only when the child
  // changes.
  tabBar()->setSelectedIndex(index);
  if (old != now && isViewLoaded()) {
    bool visible = isAppearing();
    if (visible && old) old->beginAppearanceTransition(false, false);
    if (visible) now->beginAppearanceTransition(true, false);
    if (old && old->viewIfLoaded()) old->viewIfLoaded()->removeFromSuperview();
    viewIfLoaded()->insertSubviewBelow(now->view(), tabBar());
    layoutContent();
    if (visible && old) old->endAppearanceTransition();
    if (visible) now->endAppearanceTransition();
  }
  if (fromTap && d) d->tabBarController_didSelectViewController(*this, now);
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::childrenForAppearanceForwarding() const {
  auto sel = selectedViewController();
  // Appearance calls are forwarded only to the selected child, and only while its view is inside
  // this controller's view.
  if (sel && sel->viewIfLoaded() && viewIfLoaded() && sel->viewIfLoaded()->isDescendantOfView(viewIfLoaded())) return {sel};
  return {};
}

void UITabBarController::viewWillLayoutSubviews() { layoutContent(); }

void UITabBarController::layoutContent() {
  auto v = viewIfLoaded();
  if (!v) return;
  CGRect b = v->bounds();
  tabBar()->setFrame(CGRectMake(0, b.size.height - kTabBarHeight, b.size.width, kTabBarHeight));
  // The selected child's view fills the whole bounds, and the tab bar overlays its bottom 49
  // points. For example, with bounds 390 × 844 the bar sits at y 795.
  if (auto sel = selectedViewController(); sel && sel->viewIfLoaded()) sel->viewIfLoaded()->setFrame(b);
}
