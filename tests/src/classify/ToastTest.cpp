// The app's toasts and progress messages as a reader of the screen sees them.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "automation/UIDriver.h"
#include "classify/ProgressHUD_Toast.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIWindow.h"

namespace {

// Each test gets a fresh key window, where toasts land when no view is given.
class ToastTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = UIWindow::create();
    window->makeKeyAndVisible();
  }
  std::shared_ptr<UIWindow> window;
};

// Names the visible image of each HUD on the view. HUDs with no custom view or no visible image
// add nothing, so the list can be shorter than the list of HUDs.
std::vector<std::string> iconsOn(const std::shared_ptr<UIView>& view) {
  std::vector<std::string> out;
  for (auto& hud : ProgressHUD::allHUDsForView(view))
    if (hud->customView() && hud->customView()->visibleImage()) out.push_back(hud->customView()->visibleImage()->name());
  return out;
}

TEST_F(ToastTest, ToastShowsTextAndIconOnTheLastWindowAndGoesAfterItsTime) {
  UIDriver driver(window);
  ProgressHUD_Toast::showError("密码错误");
  EXPECT_EQ(driver.toastTexts(), (std::vector<std::string>{"密码错误"}));
  // One toast at a time: the newer takes the older's place.
  ProgressHUD_Toast::showSuccess(Value("修改成功"));
  EXPECT_EQ(driver.toastTexts(), (std::vector<std::string>{"修改成功"}));
  EXPECT_EQ(iconsOn(window), (std::vector<std::string>{"success"}));
  // The toast is still there at 0.69 and gone at 0.71, so it lasts between the two; its HUD is
  // removed, not just hidden.
  advance(0.69);
  EXPECT_EQ(driver.toastTexts().size(), 1u);
  advance(0.02);
  EXPECT_TRUE(driver.toastTexts().empty());
  EXPECT_TRUE(ProgressHUD::allHUDsForView(window).empty());
}

TEST_F(ToastTest, MessagesThatAreNotTextShowAsEmptyText) {
  // A null, a number and an empty object each give empty details text with the error icon.
  // Advancing by 1 lets each toast go before the next one is shown.
  for (const Value& message : {Value(nullptr), Value(42), Value::object()}) {
    ProgressHUD_Toast::showError(message);
    auto hud = ProgressHUD::HUDForView(window);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->detailsLabelText(), "");
    EXPECT_EQ(iconsOn(window).back(), "error");
    advance(1);
  }
}

TEST_F(ToastTest, ToastOnAGivenViewAndASpinnerMessageThatKeepsTapsFromTheScreen) {
  auto screen = UIView::create(window->bounds());
  window->addSubview(screen);
  ProgressHUD_Toast::showError("没有教材", screen);
  // A toast given a view goes on that view only.
  EXPECT_EQ(ProgressHUD::allHUDsForView(screen).size(), 1u);
  EXPECT_TRUE(ProgressHUD::allHUDsForView(window).empty());

  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(100, 100, 80, 40));
  int taps = 0;
  button->addAction([&](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
  window->addSubview(button);
  auto message = ProgressHUD_Toast::showMessage("正在清除");
  EXPECT_EQ(message->superview(), window);
  EXPECT_EQ(message->labelText(), "正在清除");
  // The point is inside the button's frame, 100 to 180 across by 100 to 140 down.
  window->tap({140, 120});
  EXPECT_EQ(taps, 0);  // the spinner message covers the window
  // Hiding removes the message from the window, and the same tap then reaches the button.
  ProgressHUD_Toast::hideHUD();
  EXPECT_EQ(message->superview(), nullptr);
  window->tap({140, 120});
  EXPECT_EQ(taps, 1);
}

}  // namespace
