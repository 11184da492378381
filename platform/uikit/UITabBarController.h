#pragma once
// Children as tabs; the selected child's view fills the controller's view above the tab bar.
// Switching sends the appearance calls (old will-disappear, new will-appear, old did-disappear,
// new did-appear).
#include "uikit/UIViewController.h"

class UITabBar;
class UITabBarController;

class UITabBarControllerDelegate {
 public:
  virtual ~UITabBarControllerDelegate() = default;
  virtual bool tabBarController_shouldSelectViewController(UITabBarController& tbc, const std::shared_ptr<UIViewController>& vc) {
    (void)tbc, (void)vc;
    return true;
  }
  virtual void tabBarController_didSelectViewController(UITabBarController& tbc, const std::shared_ptr<UIViewController>& vc) {
    (void)tbc, (void)vc;
  }
};

class UITabBarController : public UIViewController {
 public:
  UITabBarController();
  ~UITabBarController() override;
  OBJECT_CLASS(UITabBarController)

  void loadView() override;

  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> vcs, bool animated = false);
  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return tabs_; }
  int selectedIndex() const { return selected_; }
  // Out-of-range indexes are ignored.
  void setSelectedIndex(int index);
  std::shared_ptr<UIViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<UIViewController>& vc);
  std::shared_ptr<UITabBar> tabBar();
  std::weak_ptr<UITabBarControllerDelegate> delegate;

  std::vector<std::shared_ptr<UIViewController>> childrenForAppearanceForwarding() const override;
  void viewWillLayoutSubviews() override;
  void layoutContent();

 private:
  void select(int index, bool fromTap);
  std::vector<std::shared_ptr<UIViewController>> tabs_;
  std::shared_ptr<UITabBar> tabBar_;
  int selected_ = -1;
};
