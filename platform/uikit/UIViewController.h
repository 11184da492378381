#pragma once
// A screen: a lazily loaded view and the appearance calls. The appearance calls
// (viewWillAppear/viewDidAppear/viewWillDisappear/viewDidDisappear) are made by the containers
// through beginAppearanceTransition/endAppearanceTransition, which also forward them to child
// controllers, so subclasses that skip the base call still get the forwarding.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIResponder.h"

class UIView;
class UIWindow;
class UINavigationController;
class UITabBarController;
class UINavigationItem;
class UITabBarItem;

enum class UIStatusBarStyle { Default = 0, LightContent = 1 };
enum UIInterfaceOrientation : int {
  UIInterfaceOrientationUnknown = 0,
  UIInterfaceOrientationPortrait = 1,
  UIInterfaceOrientationPortraitUpsideDown = 2,
  UIInterfaceOrientationLandscapeRight = 3,
  UIInterfaceOrientationLandscapeLeft = 4,
};
enum class UIModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };
enum class UIModalPresentationStyle { FullScreen = 0, OverFullScreen = 5, OverCurrentContext = 6 };

class UIViewController : public UIResponder {
 public:
  UIViewController();
  ~UIViewController() override;
  // Controllers are shared objects: make them with create().
  OBJECT_CLASS(UIViewController)

  // The view, loaded on first use (loadView then viewDidLoad, once).
  std::shared_ptr<UIView> view();
  void setView(std::shared_ptr<UIView> v);
  bool isViewLoaded() const { return view_ != nullptr; }
  std::shared_ptr<UIView> viewIfLoaded() const { return view_; }
  void loadViewIfNeeded() { view(); }

  // Overridable lifecycle.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) { (void)animated; }
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated) { (void)animated; }
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}
  virtual void willMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) { (void)parent; }
  virtual void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) { (void)parent; }

  // Appearance driving (containers, window, presentation). Nested calls in the same direction
  // are ignored; an end without a begin does nothing.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isAppearing() const { return appearState_ == AppearState::Appearing || appearState_ == AppearState::Appeared; }
  bool isVisible() const { return appearState_ == AppearState::Appeared; }
  // Children that get the forwarded calls: by default those whose view is in this view's tree.
  virtual std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const;

  // Containment.
  void addChildViewController(std::shared_ptr<UIViewController> child);
  void removeFromParentViewController();
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
  std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
  // The nearest enclosing navigation / tab bar controller (parents and presenters).
  std::shared_ptr<UINavigationController> navigationController() const;
  std::shared_ptr<UITabBarController> tabBarController() const;

  // Modal presentation: one at a time from a controller; a second is refused (logged). The
  // completion runs after the presented screen has appeared / the dismissed one has gone.
  void presentViewController(std::shared_ptr<UIViewController> vc, bool animated, std::function<void()> completion = {});
  // Dismisses what this controller presents, or (when it presents nothing) this controller
  // from its presenter.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
  UIModalTransitionStyle modalTransitionStyle = UIModalTransitionStyle::CoverVertical;
  UIModalPresentationStyle modalPresentationStyle = UIModalPresentationStyle::FullScreen;

  // Navigation chrome.
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const std::shared_ptr<UINavigationItem>& navigationItem();
  std::shared_ptr<UITabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }
  bool hidesBottomBarWhenPushed = false;
  // When on, the scroll view that is the view or the view's first subview gets a top inset as
  // tall as a translucent navigation bar shown over it, so its first row starts below the bar.
  bool automaticallyAdjustsScrollViewInsets = true;
  // Applies the setting above for where the view is now; run by the layout of the view and by
  // the navigation controller when it places the view.
  void adjustScrollViewInsets();
  bool definesPresentationContext = false;

  // Status bar and rotation questions.
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }
  virtual bool shouldAutorotate() const { return true; }
  virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation o) const { return o == UIInterfaceOrientationPortrait; }

  // Responder chain: the view's superview (or the presenter / the window for a root view).
  std::shared_ptr<UIResponder> nextResponder() const override;

  // Whether the controller is shown in a window (root, presented, or inside one).
  bool isInWindow() const;

 private:
  enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
  void doDismiss(bool animated, std::function<void()> completion);
  // Puts presented_ on the window over this controller, with the appearance calls.
  void showPresented(const std::shared_ptr<UIWindow>& window, bool animated);

  std::shared_ptr<UIView> view_;
  bool loadingView_ = false;
  std::string title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  std::shared_ptr<UITabBarItem> tabBarItem_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  std::weak_ptr<UIViewController> parent_;
  std::shared_ptr<UIViewController> presented_;
  std::weak_ptr<UIViewController> presenting_;
  // A presentation asked for before this controller was on a window.
  bool pendingPresentation_ = false;
  std::function<void()> pendingCompletion_;
  AppearState appearState_ = AppearState::Disappeared;
  bool transitionAnimated_ = false;
  std::vector<std::shared_ptr<UIViewController>> forwardedTo_;
};
