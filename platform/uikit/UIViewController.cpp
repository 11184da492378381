/*
 * Implements the controller side of a screen: lazy view loading, appearance transitions forwarded
 * to child controllers, parent/child containment, and modal presentation. Presentation and
 * dismissal act on the top ancestor of the container chain. That ancestor holds presented_, and
 * the presented controller holds a weak presenting_ link back. A presentation asked for before the
 * presenter is in a window is kept in pendingPresentation_ and pendingCompletion_, and
 * endAppearanceTransition carries it out once the presenter has appeared. Appearance runs as
 * begin/end pairs: begin stores the children it forwarded to in forwardedTo_, and end finishes
 * exactly those children.
 */
#include "uikit/UIViewController.h"

#include <algorithm>

#include "foundation/Log.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// Follows parent links up to the outermost container; a controller with no parent returns itself.
std::shared_ptr<UIViewController> topAncestor(std::shared_ptr<UIViewController> vc) {
  while (auto p = vc->parentViewController()) vc = p;
  return vc;
}

// Reads the view only if it is already loaded, so asking for the window never runs loadView or
// viewDidLoad.
std::shared_ptr<UIWindow> windowFor(const std::shared_ptr<UIViewController>& vc) {
  if (auto v = vc->viewIfLoaded())
    if (auto w = v->window()) return w;
  return nullptr;
}

}  // namespace

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
  for (auto& child : children_) child->parent_.reset();
}

std::shared_ptr<UIView> UIViewController::view() {
  // loadingView_ stops a loadView that calls view() from loading again; that call gets the current
  // view_, which may be null. If loadView leaves view_ null, a plain view of screen size is used.
  if (!view_ && !loadingView_) {
    loadingView_ = true;
    loadView();
    if (!view_) view_ = UIView::create(UIScreen::mainScreen().bounds());
    loadingView_ = false;
    // The lock fails while no shared_ptr owns the controller yet; the check below makes the link
    // on a later call.
    if (auto self = std::dynamic_pointer_cast<UIViewController>(weak_from_this().lock())) view_->setViewController({}, self);
    viewDidLoad();
  }
  // A view loaded while the controller was being constructed is linked on the next use.
  if (view_ && !view_->viewController()) {
    if (auto self = std::dynamic_pointer_cast<UIViewController>(weak_from_this().lock())) view_->setViewController({}, self);
  }
  return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> v) {
  view_ = std::move(v);
  if (view_) {
    if (auto self = std::dynamic_pointer_cast<UIViewController>(weak_from_this().lock())) view_->setViewController({}, self);
  }
}

void UIViewController::loadView() { view_ = UIView::create(UIScreen::mainScreen().bounds()); }

std::vector<std::shared_ptr<UIViewController>> UIViewController::childrenForAppearanceForwarding() const {
  std::vector<std::shared_ptr<UIViewController>> out;
  // With no loaded view, no child qualifies. A child added with addChildViewController whose view
  // was never put into this view's tree gets no forwarded calls.
  if (!view_) return out;
  for (auto& child : children_)
    if (child->view_ && child->view_->isDescendantOfView(view_)) out.push_back(child);
  return out;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Holds the controller alive even if an appearance override drops its last outside owner.
  auto keep = shared_from_this();
  if (appearing) {
    // A second begin in the same direction returns before touching any child; for example, two
    // begin(true) calls give one viewWillAppear.
    if (appearState_ == AppearState::Appearing || appearState_ == AppearState::Appeared) return;
    appearState_ = AppearState::Appearing;
    // Loads the view before viewWillAppear so the override can use it. The mark below makes the
    // layout pass at the end run layoutSubviews.
    view();
    transitionAnimated_ = animated;
    viewWillAppear(animated);
    view_->setNeedsLayout();
  } else {
    if (appearState_ == AppearState::Disappearing || appearState_ == AppearState::Disappeared) return;
    appearState_ = AppearState::Disappearing;
    transitionAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // The list is taken at begin, so the matching end reaches the same children even if the tree
  // changes in between.
  forwardedTo_ = childrenForAppearanceForwarding();
  for (auto& child : forwardedTo_) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
  auto keep = shared_from_this();
  auto children = std::move(forwardedTo_);
  // A moved-from vector has no set contents; clearing it leaves it empty for the next begin.
  forwardedTo_.clear();
  if (appearState_ == AppearState::Appearing) {
    appearState_ = AppearState::Appeared;
    // Lay out (the whole window when on screen) before the did-appear call.
    if (view_) {
      if (auto w = view_->window()) w->layoutTree();
      else view_->layoutIfNeeded();
    }
    viewDidAppear(transitionAnimated_);
  } else if (appearState_ == AppearState::Disappearing) {
    appearState_ = AppearState::Disappeared;
    viewDidDisappear(transitionAnimated_);
  } else {
    // An end with no begin before it returns here without calling any child.
    return;
  }
  for (auto& child : children) child->endAppearanceTransition();
  // A deferred presentation is completed here, without animation, and only when the presenter has
  // appeared in a window; otherwise it stays pending.
  if (pendingPresentation_ && appearState_ == AppearState::Appeared) {
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    if (auto w = windowFor(self)) {
      auto completion = std::move(pendingCompletion_);
      pendingCompletion_ = nullptr;
      showPresented(w, false);
      if (completion) completion();
    }
  }
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child) {
  // Null and self are ignored. A child already under this parent is left alone, with no duplicate.
  // A child under another parent is moved.
  if (!child || child.get() == this) return;
  auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
  if (auto old = child->parentViewController()) {
    if (old == self) return;
    child->removeFromParentViewController();
  }
  child->willMoveToParentViewController(self);
  children_.push_back(child);
  child->parent_ = self;
}

void UIViewController::removeFromParentViewController() {
  auto parent = parentViewController();
  if (!parent) return;
  auto keep = std::static_pointer_cast<UIViewController>(shared_from_this());
  auto& v = parent->children_;
  // keep holds the child while it is erased from its parent's children_, which may be its last
  // strong owner.
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
  return nullptr;
}

void UIViewController::adjustScrollViewInsets() {
  auto v = viewIfLoaded();
  if (!v) return;
  auto scroll = std::dynamic_pointer_cast<UIScrollView>(v);
  // Only the view itself or its first subview is checked. A first subview that is another
  // controller's root view is skipped.
  if (!scroll && !v->subviews().empty()) {
    scroll = std::dynamic_pointer_cast<UIScrollView>(v->subviews().front());
    // The view of a child screen is that screen's to adjust.
    if (scroll && scroll->viewController()) scroll = nullptr;
  }
  if (!scroll) return;
  double top = 0;
  if (automaticallyAdjustsScrollViewInsets) {
    auto nav = std::dynamic_pointer_cast<UINavigationController>(parentViewController());
    // The inset applies only when this is the top controller of a navigation controller that is
    // its direct parent. Otherwise top stays 0, which resets any earlier inset.
    if (nav && nav->topViewController().get() == this) top = nav->barOverlap();
  }
  scroll->setAutomaticTopInset({}, top);
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController())
    if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
  return nullptr;
}

bool UIViewController::isInWindow() const { return view_ && view_->window(); }

void UIViewController::presentViewController(std::shared_ptr<UIViewController> vc, bool animated, std::function<void()> completion) {
  if (!vc) return;
  auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
  // The presentation goes from the top of the presenter's container chain.
  auto presenter = topAncestor(self);
  // The request is refused, with its completion never run, if the presenter already presents, vc
  // is already presented, or vc is the presenter itself.
  if (presenter->presented_ || vc->presentingViewController() || vc == presenter) {
    NSLog("Warning: Attempt to present " + vc->className() + " on " + presenter->className() +
          " which is already presenting (or the controller is already presented)");
    return;
  }
  auto window = windowFor(presenter);
  // The links are set before the window check, so a pending presentation also blocks a second one.
  presenter->presented_ = vc;
  vc->presenting_ = presenter;
  if (!window) {
    // The presenter is not on a window yet (a screen presenting from its viewDidLoad): the
    // presentation goes on screen, completion included, once the presenter has appeared.
    presenter->pendingPresentation_ = true;
    presenter->pendingCompletion_ = std::move(completion);
    return;
  }
  presenter->showPresented(window, animated);
  if (completion) completion();
}

void UIViewController::showPresented(const std::shared_ptr<UIWindow>& window, bool animated) {
  pendingPresentation_ = false;
  auto vc = presented_;
  if (!vc) return;
  // Only FullScreen covers the presenter, so only then does the presenter get disappear calls; the
  // Over styles leave it appeared.
  bool covers = vc->modalPresentationStyle == UIModalPresentationStyle::FullScreen;
  if (covers) beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  vc->view()->setFrame(window->bounds());
  window->addSubview(vc->view());
  if (covers) endAppearanceTransition();
  vc->endAppearanceTransition();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
  auto top = topAncestor(self);
  // Dismissal works from the top ancestor: dismiss what it presents, else dismiss it from its
  // presenter, else just run the completion.
  if (top->presented_) return top->doDismiss(animated, std::move(completion));
  if (auto presenter = top->presentingViewController()) return presenter->doDismiss(animated, std::move(completion));
  if (completion) completion();
}

void UIViewController::doDismiss(bool animated, std::function<void()> completion) {
  auto keep = std::static_pointer_cast<UIViewController>(shared_from_this());
  auto target = presented_;
  if (!target) {
    if (completion) completion();
    return;
  }
  // Whatever the dismissed controller presents goes with it.
  if (target->presented_) target->doDismiss(false, nullptr);
  bool covers = target->modalPresentationStyle == UIModalPresentationStyle::FullScreen;
  // This is checked before removal. A presented controller still pending, not in a window, gets no
  // appearance calls.
  bool shown = target->isInWindow();
  if (shown) {
    target->beginAppearanceTransition(false, animated);
    if (covers) beginAppearanceTransition(true, animated);
  }
  if (auto v = target->viewIfLoaded()) v->removeFromSuperview();
  presented_.reset();
  target->presenting_.reset();
  pendingPresentation_ = false;
  // Clearing this drops a deferred completion without calling it.
  pendingCompletion_ = nullptr;
  if (shown) {
    target->endAppearanceTransition();
    if (covers) endAppearanceTransition();
  }
  if (completion) completion();
}

void UIViewController::setTitle(const std::string& t) {
  title_ = t;
  // Updates the item, creating it if needed, then lays out the enclosing navigation controller so
  // its bar shows the new title.
  navigationItem()->title = t;
  if (auto nav = navigationController()) nav->layoutContent();
}

const std::shared_ptr<UINavigationItem>& UIViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<UINavigationItem>();
    navigationItem_->title = title_;
  }
  return navigationItem_;
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
  // The item is made once from the title at that moment; a later setTitle does not change it.
  if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr, nullptr);
  return tabBarItem_;
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
  // The superview of the view comes first, then the parent, then the presenter; null when none of
  // these exists.
  if (view_)
    if (auto super = view_->superview()) return super;
  if (auto p = parentViewController()) return p;
  return presentingViewController();
}
