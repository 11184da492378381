#pragma once
// A clean UI environment for the widget tests: no windows, the default screen, a hidden keyboard,
// and a key window of the screen's size with a plain root controller.
#include "support/TestEnv.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

class WidgetTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    UIApplication::sharedApplication().reset();
    UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
    UIView::setAnimationsEnabled(true);
    UIKeyboard::shared()->reset();
    window = UIWindow::create();
    root = UIViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    UIKeyboard::shared()->reset();
    root.reset();
    window.reset();
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
  // A real tap at the middle of the view, through the window's touch handling.
  void tapCentre(const std::shared_ptr<UIView>& view) {
    CGRect r = view->convertRectToView(view->bounds(), nullptr);
    window->tap({CGRectGetMidX(r), CGRectGetMidY(r)});
  }

  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UIViewController> root;
};
