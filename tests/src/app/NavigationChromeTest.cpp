// The app's navigation chrome: back buttons of the second navigation controller, the bar that
// pins buttons to its edges, the app's navigation bar look and the base screen.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "app/KpNavigationController.h"
#include "app/KpZNavController.h"
#include "app/Kp_NavigationBar.h"
#include "study/Kp_baseViewController.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIWindow.h"

namespace {

// Adds nothing to UikitTest; each test below makes its own window and controllers, so no state
// passes from one test to the next.
class NavigationChromeTest : public UikitTest {};

// Only pushed screens get a back button, and only when they have no left item of their own; the
// root screen and a screen with its own item keep what they had.
TEST_F(NavigationChromeTest, SecondNavigationControllerAddsABackButtonFromTheSecondScreenOn) {
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto root = UIViewController::create();
  auto nav = std::make_shared<KpZNavController>(root);
  window->setRootViewController(nav);
  EXPECT_EQ(root->navigationItem()->leftBarButtonItem, nullptr);

  auto second = UIViewController::create();
  nav->pushViewController(second, true);
  auto back = second->navigationItem()->leftBarButtonItem;
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->image, nullptr);
  EXPECT_EQ(back->image->name(), "14");

  auto own = UIBarButtonItem::initWithTitle("确定", UIBarButtonItemStyle::Plain);
  auto third = UIViewController::create();
  third->navigationItem()->leftBarButtonItem = own;
  nav->pushViewController(third, true);
  EXPECT_EQ(third->navigationItem()->leftBarButtonItem, own);

  // The third screen goes first, without animation, so that the back button's action pops the
  // second and leaves the root alone in the stack.
  nav->popViewControllerAnimated(false);
  back->sendAction();  // popSelf
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle, UIStatusBarStyle::LightContent);
}

TEST_F(NavigationChromeTest, BarPinsButtonsToTheNearerEdgeAndLeavesTheMiddleOne) {
  auto bar = std::make_shared<Kp_NavigationBar>(CGRectMake(0, 20, 320, 44));
  struct Case {
    double x;
    double expectedX;
  };
  // Buttons are 30 wide on a 320-wide bar whose middle is 160: a centre left of it pins the
  // button's x to 0, a centre right of it pins x to 320 - 30 = 290, and a centre exactly on it
  // leaves x at 145.
  const Case cases[] = {{40, 0}, {200, 290}, {145, 145}};  // width 30: centres 55, 215, 160 (= middle)
  std::vector<std::shared_ptr<UIButton>> buttons;
  for (auto c : cases) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    b->setFrame(CGRectMake(c.x, 7, 30, 30));
    bar->addSubview(b);
    buttons.push_back(b);
  }
  // A plain view at the same x as the first button stays at 40, so only buttons are pinned.
  auto other = UIView::create(CGRectMake(40, 0, 30, 30));
  bar->addSubview(other);
  bar->layoutSubviews();
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->x(), cases[i].expectedX) << i;
  EXPECT_EQ(other->x(), 40);
}

// The navigation controller styles its bar when created: an empty 0 by 0 shadow image, a
// background image and a white title. It turns to landscape left but not to an unknown
// orientation.
TEST_F(NavigationChromeTest, AppNavigationBarLookAndBaseScreenBackground) {
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto base = std::make_shared<Kp_baseViewController>();
  auto nav = std::make_shared<KpNavigationController>(base);
  window->setRootViewController(nav);
  auto bar = nav->navigationBar();
  ASSERT_NE(bar->shadowImage, nullptr);
  EXPECT_EQ(bar->shadowImage->size(), CGSizeMake(0, 0));
  ASSERT_NE(bar->backgroundImageForBarMetrics(UIBarMetrics::Default), nullptr);
  EXPECT_EQ(bar->backgroundImageForBarMetrics(UIBarMetrics::Default)->name(), "newt2");
  ASSERT_NE(bar->titleTextAttributes.foregroundColor, nullptr);
  EXPECT_TRUE(bar->titleTextAttributes.foregroundColor->isEqual(*UIColor::whiteColor()));
  EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft));
  EXPECT_FALSE(nav->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationUnknown));

  // The base screen adds one subview only, an image view that fills its bounds and takes touches.
  ASSERT_EQ(base->view()->subviews().size(), 1u);
  auto background = std::dynamic_pointer_cast<UIImageView>(base->view()->subviews()[0]);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->frame(), base->view()->bounds());
  EXPECT_TRUE(background->isUserInteractionEnabled());
  ASSERT_NE(background->image(), nullptr);
  EXPECT_EQ(background->image()->name(), "jiaocaiBack");
}

}  // namespace
