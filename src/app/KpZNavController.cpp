/*
 * Sets the navigation bar appearance for the whole app when the first controller is built. It also
 * gives every screen pushed below the root a back button that pops one level, unless that screen
 * already has its own left item.
 */
#include "app/KpZNavController.h"

#include <mutex>

#include "uikit/NSShadow.h"
#include "uikit/UIApplication.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationItem.h"

void KpZNavController::initialize() {
  // call_once applies the appearance only once per process, however many controllers are
  // constructed, and from any thread.
  static std::once_flag once;
  std::call_once(once, [] {
    auto& bar = UINavigationBar::appearance();
    bar.setTintColor(UIColor::whiteColor());
    NSTextAttributes attributes;
    attributes.foregroundColor = UIColor::whiteColor();
    auto shadow = NSShadow::create();
    shadow->shadowOffset = {0, 0};
    attributes.shadow = shadow;
    bar.titleTextAttributes = attributes;
    bar.setBackgroundImage(UIImage::imageNamed("nav"), UIBarMetrics::Default);
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
  });
}

KpZNavController::KpZNavController() { initialize(); }

KpZNavController::KpZNavController(std::shared_ptr<UIViewController> root) : UINavigationController(std::move(root)) {
  initialize();
}

void KpZNavController::pushViewController(std::shared_ptr<UIViewController> vc, bool animated) {
  if (!vc) return;
  UINavigationController::pushViewController(vc, animated);
  // After the push the stack already includes vc: the root alone gives a size of 1, so it gets no
  // back button, while the second screen gives 2 and gets one.
  auto& item = vc->navigationItem();
  if (!item->leftBarButtonItem && viewControllers().size() >= 2) {
    item->leftBarButtonItem = creatBackButton();
    // The item is set after the push, so the bar is refreshed to show it.
    navigationBar()->refreshItem();
  }
}

std::shared_ptr<UIBarButtonItem> KpZNavController::creatBackButton() {
  // shared_from_this needs the controller to be owned by a shared_ptr at the time the button is
  // made.
  auto self = std::static_pointer_cast<KpZNavController>(shared_from_this());
  return UIBarButtonItem::initWithImage(UIImage::imageNamed("14"), UIBarButtonItemStyle::Plain,
                                        UIBarButtonItem::Action(self, &KpZNavController::popSelf));
}

// Removes only the top screen, with animation.
void KpZNavController::popSelf() { popViewControllerAnimated(true); }
