// Alerts, action sheets and alert controllers as views on the window: shown, read and pressed
// by title, by index, by a real tap, by Return and Escape and through the driver.
#include <gtest/gtest.h>

#include "WidgetTest.h"
#include "automation/UIDriver.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertController.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIHardwareKeyboard.h"
#include "uikit/UITextField.h"

namespace {

// Logs each delegate callback as a string in events, so tests can compare the exact order of
// clicks and dismissals; alert clicks carry the alert's tag, while sheet clicks carry only the
// index.
class Answers : public UIAlertViewDelegate, public UIActionSheetDelegate {
 public:
  // Writes "click <tag>:<index>"; the keyboard test never sets a tag, so it expects 0 as the tag,
  // as in "click 0:1".
  void alertView_clickedButtonAtIndex(UIAlertView& alert, long index) override {
    events.push_back("click " + std::to_string(alert.tag()) + ":" + std::to_string(index));
    // The alert is still on screen while its delegate hears the click.
    EXPECT_TRUE(alert.isVisible());
  }
  void alertView_didDismissWithButtonIndex(UIAlertView&, long index) override {
    events.push_back("gone " + std::to_string(index));
  }
  void actionSheet_clickedButtonAtIndex(UIActionSheet&, long index) override {
    events.push_back("sheet " + std::to_string(index));
  }
  std::vector<std::string> events;
};

// An alert with a field of its own, as screens subclass it.
class DeleteAlert : public UIAlertView {
 public:
  using UIAlertView::UIAlertView;
  // Set by the test before show; Remembers copies it out when button 1 is clicked.
  int deletindex = -1;
};

// Records deletindex only when the clicked alert really is a DeleteAlert and index 1 was pressed;
// any other alert or index leaves removed unchanged.
class Remembers : public UIAlertViewDelegate {
 public:
  void alertView_clickedButtonAtIndex(UIAlertView& alert, long index) override {
    if (auto* d = dynamic_cast<DeleteAlert*>(&alert); d && index == 1) removed = d->deletindex;
  }
  // Stays -1 until a matching click arrives.
  int removed = -1;
};

using AlertTest = WidgetTest;

}  // namespace

// Cancel sits at index 0 and the other buttons follow from 1; the delegate hears the click before
// the dismissal, and the tag is passed through to it.
TEST_F(AlertTest, AlertViewIndicesDelegateAndTag) {
  auto answers = std::make_shared<Answers>();
  // The cancel title takes index 0 and the others list starts at 1, so "设置" is button 1.
  auto alert = UIAlertView::initWithTitle("温馨提示", "您已禁止摄像头权限", answers, "取消", {"设置"});
  alert->setTag(7);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "设置");
  EXPECT_FALSE(alert->isVisible());
  alert->show();
  ASSERT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->window(), window);
  // Texts come in the order title, message, then buttons by index.
  EXPECT_EQ(UIAlertBox::textsOnWindow(window.get()), (std::vector<std::string>{"温馨提示", "您已禁止摄像头权限", "取消", "设置"}));

  // Pressed by title: delegate told the index, then the alert goes.
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "设置"));
  EXPECT_EQ(answers->events, (std::vector<std::string>{"click 7:1", "gone 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(UIAlertBox::topmostOnWindow(window.get()));
  // With no alert left, pressing by title returns false and touches nothing.
  EXPECT_FALSE(UIAlertBox::pressButtonTitled(window.get(), "取消"));

  // A real tap on the cancel button, and the single-button form.
  answers->events.clear();
  // The same alert object can be shown again after it was dismissed, and it keeps its delegate and
  // tag.
  alert->show();
  tapCentre(alert->buttonAtIndex(0));
  EXPECT_EQ(answers->events, (std::vector<std::string>{"click 7:0", "gone 0"}));
  // Leaving out the others list gives a single button, the cancel one, at index 0; an empty
  // message is still accepted.
  auto single = UIAlertView::initWithTitle("提示", "", answers, "确定");
  single->show();
  EXPECT_EQ(single->numberOfButtons(), 1);
  EXPECT_TRUE(UIAlertBox::pressButtonAtIndex(window.get(), 0));
  EXPECT_FALSE(single->isVisible());
}

TEST_F(AlertTest, OpenAlertCoversTheScreenAndTheNewestIsInFront) {
  int taps = 0;
  // Covers the whole 375x667 window, so any tap that reaches the screen is counted in taps.
  auto button = UIButton::create(CGRectMake(0, 0, 375, 667));
  button->addAction([&](const std::shared_ptr<UIControl>&) { ++taps; }, UIControlEventTouchUpInside);
  root->view()->addSubview(button);

  auto remembers = std::make_shared<Remembers>();
  // Built through the inherited constructor so the object is a DeleteAlert and the cast in
  // Remembers succeeds.
  auto first = std::make_shared<DeleteAlert>("提示", "你确定要移除吗?", remembers, "取消", std::vector<std::string>{"确定"});
  first->deletindex = 3;
  first->show();
  // Has an empty delegate: pressing its button must still dismiss it without calling anyone.
  auto second = UIAlertView::initWithTitle("友情提示", "确定要退出练习吗?", {}, "返回", {"确定"});
  second->show();

  // Nothing under an alert takes a tap, wherever it lands.
  window->tap({5, 5});
  window->tap({370, 660});
  EXPECT_EQ(taps, 0);

  // The alert shown last is the one in front.
  EXPECT_EQ(UIAlertBox::topmostOnWindow(window.get()), second);
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "确定"));  // the front one, whose delegate is gone
  EXPECT_FALSE(second->isVisible());
  // Dismissing the front alert leaves the older one still showing underneath.
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "确定"));
  // Index 1 was pressed on the DeleteAlert, so Remembers copied its deletindex of 3.
  EXPECT_EQ(remembers->removed, 3);
  // Once no alert remains, taps reach the button underneath again.
  window->tap({100, 100});
  EXPECT_EQ(taps, 1);
}

TEST_F(AlertTest, ActionSheetIndicesPutCancelLast) {
  auto answers = std::make_shared<Answers>();
  // An empty destructive title means there is no destructive button, so the two others take 0 and
  // 1 and cancel comes after them at 2, unlike in an alert view.
  auto sheet = UIActionSheet::initWithTitle("修改头像", answers, "取消", "", {"拍照", "相册"});
  EXPECT_EQ(sheet->numberOfButtons(), 3);
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
  sheet->showInView(root->view());
  EXPECT_EQ(UIAlertBox::textsOnWindow(window.get()), (std::vector<std::string>{"修改头像", "拍照", "相册", "取消"}));
  // The sheet rises from the bottom; its cancel button is the lowest.
  CGRect cancel = sheet->buttonAtIndex(2)->convertRectToView(sheet->buttonAtIndex(2)->bounds(), nullptr);
  CGRect photo = sheet->buttonAtIndex(0)->convertRectToView(sheet->buttonAtIndex(0)->bounds(), nullptr);
  EXPECT_GT(cancel.origin.y, photo.origin.y);
  // The cancel button's bottom edge stays within the 667-point window height.
  EXPECT_LE(CGRectGetMaxY(cancel), 667);

  // The tap logs "sheet 1" and dismisses the sheet; the sheet is then shown again so pressing
  // cancel logs "sheet 2".
  tapCentre(sheet->buttonAtIndex(1));
  sheet->showInView(root->view());
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "取消"));
  // With a destructive title, that button takes index 0 and the others start at 1; shown in
  // nullptr, the sheet is still found on the window.
  auto destructive = UIActionSheet::initWithTitle("", answers, "取消", "删除", {"停止播放"});
  destructive->showInView(nullptr);
  EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "停止播放"));
  EXPECT_EQ(answers->events, (std::vector<std::string>{"sheet 1", "sheet 2", "sheet 1"}));
}

// The handler asserts that the controller is already dismissed when it runs.
TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterItHasGone) {
  std::vector<std::string> ran;
  auto alert = UIAlertController::alertControllerWithTitle("提示", "你确定要退出吗?", UIAlertControllerStyle::Alert);
  alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default, [&](const std::shared_ptr<UIAlertAction>& a) {
    ran.push_back(a->title());
    EXPECT_FALSE(root->presentedViewController());
  }));
  // A cancel action with no handler only dismisses the alert.
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, nullptr));
  // Loads root's view before the alert is presented over it.
  root->view();
  root->presentViewController(alert, true);
  EXPECT_EQ(root->presentedViewController(), alert);
  EXPECT_TRUE(root->isVisible()) << "the screen stays on screen under an alert";
  // A two-choice alert shows its cancel choice first.
  EXPECT_EQ(UIAlertBox::textsOnWindow(window.get()), (std::vector<std::string>{"提示", "你确定要退出吗?", "取消", "确定"}));

  // Cancel has no handler, so nothing is recorded and the presentation ends.
  EXPECT_TRUE(UIAlertBox::pressButtonTitled(window.get(), "取消"));
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(root->presentedViewController());

  root->presentViewController(alert, true);
  // Button indices follow the order of addAction, so index 0 is "确定" even though the texts list
  // cancel first.
  tapCentre(std::dynamic_pointer_cast<UIAlertBox>(alert->view())->buttonAtIndex(0));
  EXPECT_EQ(ran, std::vector<std::string>{"确定"});
  EXPECT_FALSE(UIAlertBox::topmostOnWindow(window.get()));
}

TEST_F(AlertTest, HandlerMayReplaceTheWholeScreen) {
  // Log-out: the handler puts a new root on the window, releasing the presenter and the alert.
  auto shell = UIViewController::create();
  // The fixture's root pointer is dropped after the swap, so only the window holds the presenting
  // screen.
  window->setRootViewController(shell);
  root.reset();
  std::weak_ptr<UIViewController> weakShell = shell;
  auto alert = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
  // Captures this and not shell or alert, so the handler adds no reference that would keep them
  // alive.
  alert->addAction(UIAlertAction::actionWithTitle("保存二维码至手机", UIAlertActionStyle::Default, [this](const std::shared_ptr<UIAlertAction>&) {
    window->setRootViewController(UIViewController::create());
  }));
  alert->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel));
  shell->presentViewController(alert, true);
  std::weak_ptr<UIAlertController> weakAlert = alert;
  // After these resets, only the window's tree keeps shell and alert alive.
  alert.reset();
  shell.reset();

  UIDriver driver(window);
  // With an empty title and message, only the action titles are listed.
  EXPECT_EQ(driver.alertTexts(), (std::vector<std::string>{"保存二维码至手机", "取消"}));
  EXPECT_TRUE(driver.pressAlertButton("保存二维码至手机"));
  // Replacing the root inside the handler released both the presenter and the alert, and the press
  // still completed.
  EXPECT_TRUE(weakShell.expired());
  EXPECT_TRUE(weakAlert.expired());
  EXPECT_TRUE(driver.alertTexts().empty());
}

namespace {

// A screen that puts up an alert while it loads, before its view is on the window.
class AlertsWhileLoading : public UIViewController {
 public:
  explicit AlertsWhileLoading(bool useController) : useController_(useController) {}
  void viewDidLoad() override {
    UIViewController::viewDidLoad();
    // Fills the screen's view so any tap that reaches the screen is counted.
    auto cover = UIButton::create(view()->bounds());
    // Captures the shared counter by value, so the count is also read through screenTaps after the
    // screen is dismissed.
    cover->addAction([taps = screenTaps](const std::shared_ptr<UIControl>&) { ++*taps; }, UIControlEventTouchUpInside);
    view()->addSubview(cover);
    // Either shows an alert view directly or presents a controller from a screen whose view is not
    // yet on the window.
    if (!useController_) {
      UIAlertView::initWithTitle("提示", "没有摄像头或摄像头不可用", {}, "确定", {})->show();
      return;
    }
    auto alert = UIAlertController::alertControllerWithTitle("提示", "加载失败", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("确定", UIAlertActionStyle::Default,
                                                    [log = handled](const std::shared_ptr<UIAlertAction>&) { ++*log; }));
    presentViewController(alert, true);
  }
  // Held in shared pointers so the lambdas and the test read the same counts.
  std::shared_ptr<int> screenTaps = std::make_shared<int>(0);
  std::shared_ptr<int> handled = std::make_shared<int>(0);

 private:
  bool useController_;
};

}  // namespace

TEST_F(AlertTest, AnAlertPutUpWhileAScreenLoadsLiesOverThatScreen) {
  for (bool useController : {false, true}) {
    SCOPED_TRACE(useController ? "alert controller" : "alert view");
    auto screen = std::make_shared<AlertsWhileLoading>(useController);
    // Presenting the screen runs viewDidLoad, which puts up the alert before the screen's view
    // joins the window.
    root->presentViewController(screen, false);
    auto box = UIAlertBox::topmostOnWindow(window.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(window->subviews().back(), box);
    // Views added to the window later stay under it too.
    auto later = UIView::create(window->bounds());
    // Even a view added after the alert does not cover it.
    window->addSubview(later);
    EXPECT_EQ(window->subviews().back(), box);
    later->removeFromSuperview();

    // A real tap reaches the alert's button, not the screen beneath.
    tapCentre(box->buttonAtIndex(0));
    EXPECT_FALSE(UIAlertBox::topmostOnWindow(window.get()));
    EXPECT_EQ(*screen->screenTaps, 0);
    // Only the controller's action has a handler; the alert view was shown with no delegate.
    EXPECT_EQ(*screen->handled, useController ? 1 : 0);
    EXPECT_FALSE(screen->presentedViewController());
    window->tap({100, 300});
    EXPECT_EQ(*screen->screenTaps, 1);
    // Dismissing the screen lets the next pass present a fresh one.
    root->dismissViewControllerAnimated(false);
  }
}

TEST_F(AlertTest, ReturnPressesTheOneButtonThatIsNotCancelAndEscapeTheCancel) {
  struct Row {
    const char* cancel;
    std::vector<std::string> others;
    const char* expectedOnReturn;  // "" when Return does nothing
    const char* expectedOnEscape;
  };
  // Return presses the only non-cancel button and Escape the cancel one; with no cancel title the
  // lone other button sits at index 0, and with two others Return picks neither.
  const Row rows[] = {
      {"取消", {"确定"}, "click 0:1", "click 0:0"},
      {"确定", {}, "", "click 0:0"},             // only a cancel button
      {"", {"确定"}, "click 0:0", ""},           // no cancel button
      {"取消", {"拍照", "相册"}, "", "click 0:0"},  // two to choose from
  };
  // Made first responder in each pass, so keys would reach it if the alert did not take them.
  auto field = UITextField::create(CGRectMake(20, 100, 335, 40));
  root->view()->addSubview(field);
  UIDriver driver(window);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cancel + std::string("+") + std::to_string(row.others.size()));
    for (auto key : {UIHardwareKey::Return, UIHardwareKey::Escape}) {
      const char* expected = key == UIHardwareKey::Return ? row.expectedOnReturn : row.expectedOnEscape;
      auto answers = std::make_shared<Answers>();
      ASSERT_TRUE(field->becomeFirstResponder());
      auto alert = UIAlertView::initWithTitle("提示", "", answers, row.cancel, row.others);
      alert->show();
      // Keys and text go to the alert, never to the field under it.
      EXPECT_FALSE(UIHardwareKeyboard::typeText("x"));
      // pressKey returns true only when the key pressed a button.
      EXPECT_EQ(driver.pressKey(key), *expected != '\0');
      EXPECT_EQ(field->text(), "");
      // The field keeps first-responder status while the alert handles the keys.
      EXPECT_TRUE(field->isFirstResponder());
      if (*expected) {
        EXPECT_FALSE(alert->isVisible());
        ASSERT_FALSE(answers->events.empty());
        EXPECT_EQ(answers->events.front(), expected);
      } else {
        EXPECT_TRUE(alert->isVisible());
        EXPECT_TRUE(answers->events.empty());
        // Dismissed without animation so the next pass starts with no alert on the window.
        alert->dismissWithClickedButtonIndex(0, false);
      }
    }
  }
}
