#pragma once
// A navigation controller with its own back button ("14") and an app-wide bar look set on first
// use. Nothing in the app makes one.
#include <memory>

#include "uikit/UINavigationController.h"

class UIBarButtonItem;

class KpZNavController : public UINavigationController {
 public:
  KpZNavController();
  explicit KpZNavController(std::shared_ptr<UIViewController> root);
  OBJECT_CLASS(KpZNavController)

  // Pushes, then gives the pushed screen a back button when it has no left item and is not the
  // first screen.
  void pushViewController(std::shared_ptr<UIViewController> vc, bool animated) override;
  std::shared_ptr<UIBarButtonItem> creatBackButton();
  void popSelf();

  // The class set-up (bar appearance, light status bar); runs once.
  static void initialize();
};
