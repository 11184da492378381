#pragma once
// A stack of screens under a navigation bar. Push and pop send the appearance calls in this
// order: leaving screen's viewWillDisappear, arriving screen's viewWillAppear, leaving screen's
// viewDidDisappear, arriving screen's viewDidAppear (animated or not; transitions complete at
// once). The top screen's view fills the controller's view; it starts below the bar when the
// bar is shown and not translucent.
#include <functional>

#include "uikit/UIViewController.h"

class UINavigationBar;
class UIGestureRecognizer;

class UINavigationController : public UIViewController {
 public:
  UINavigationController();
  ~UINavigationController() override;
  // initWithRootViewController
  explicit UINavigationController(std::shared_ptr<UIViewController> root);
  static std::shared_ptr<UINavigationController> initWithRootViewController(std::shared_ptr<UIViewController> root) {
    return std::make_shared<UINavigationController>(std::move(root));
  }
  OBJECT_CLASS(UINavigationController)

  void loadView() override;
  void viewDidLoad() override {}

  virtual void pushViewController(std::shared_ptr<UIViewController> vc, bool animated);
  // Null when only the root is left.
  virtual std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  // Pops down to vc (which must be in the stack); returns the popped ones.
  std::vector<std::shared_ptr<UIViewController>> popToViewController(const std::shared_ptr<UIViewController>& vc, bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> vcs, bool animated = false);
  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const;
  std::shared_ptr<UIViewController> visibleViewController() const;

  std::shared_ptr<UINavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  // The edge-swipe back gesture; tests read and set its enabled flag.
  std::shared_ptr<UIGestureRecognizer> interactivePopGestureRecognizer();

  std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const override;
  void viewWillLayoutSubviews() override;
  // How far the bar reaches over the top view: the bar's bottom edge when the bar is shown and
  // translucent (the view then starts under it), else 0.
  double barOverlap();
  // Lays out the bar and the top view (called on changes).
  void layoutContent();

 private:
  void show(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to, bool animated);
  void updateBar();
  void updateTabBar();

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UINavigationBar> bar_;
  std::shared_ptr<UIGestureRecognizer> popGesture_;
  bool barHidden_ = false;
};
