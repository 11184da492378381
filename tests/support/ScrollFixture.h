#pragma once
// A 320 x 480 key window driven by the UI driver, on the virtual clock.
#include <memory>

#include "support/TestEnv.h"
#include "automation/UIDriver.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

class ScrollFixture : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    UIApplication::sharedApplication().reset();
    UIScreen::mainScreen().setSize({320, 480});
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override {
    driver.reset();
    window.reset();
    UIApplication::sharedApplication().reset();
    UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
    KpTest::TearDown();
  }
  // Lets decelerations and animations run out on the virtual clock.
  void settle() { advance(3); }

  std::shared_ptr<UIWindow> window;
  std::unique_ptr<UIDriver> driver;
};
