#pragma once
// A clean UI environment per test on top of the app environment: no windows, default screen.
#include "support/TestEnv.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

class UikitTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    UIApplication::sharedApplication().reset();
    UIScreen::mainScreen().setSize(UIScreen::kDefaultSize);
    UIView::setAnimationsEnabled(true);
  }
  void TearDown() override {
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
};
