// The older reset screen, the region pick-list components and the study-planning pages.
#include <algorithm>
#include <functional>

#include "AccountsFixture.h"
#include "accounts/KpStudyPlanController.h"
#include "accounts/KpZProvince.h"
#include "accounts/KpZProvinceController.h"
#include "accounts/Kp_BindViewController.h"
#include "accounts/Kp_Button.h"
#include "accounts/Kp_ForgertController.h"
#include "support/DroppingProxy.h"
#include "accounts/Kp_ForgetController.h"
#include "accounts/Kp_ListView.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_RegistController.h"
#include "accounts/Kp_RegistController2.h"
#include "accounts/Kp_StudyPlanController.h"
#include "accounts/Kp_TextField.h"
#include "accounts/PlanWebView.h"
#include "foundation/NSRunLoop.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIWindow.h"
#include "web/UIWebView.h"

namespace {

// Pushes a Kp_ForgertController straight onto the root navigation, without animation, before each
// test. Fields are filled through the screen's members rather than by typing.
class OlderResetTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    screen = std::make_shared<Kp_ForgertController>();
    rootNav()->pushViewController(screen, false);
    NSRunLoop::main().runUntilIdle();
  }
  void TearDown() override {
    // The fixture's reference to the screen is dropped before the base fixture's teardown.
    screen.reset();
    AccountsTest::TearDown();
  }
  // The argument order is name, mobile, password, code. This differs from the row order used for
  // the newer reset screen.
  void fill(const std::string& name, const std::string& mobile, const std::string& password, const std::string& code) {
    screen->_usernameFied->setText(name);
    screen->_phoneTextField->setText(mobile);
    screen->_passwordFied->setText(password);
    screen->_yanzhengField->setText(code);
  }
  std::shared_ptr<Kp_ForgertController> screen;
};

// This screen checks fields for emptiness first (name, mobile, password, code) and checks the
// mobile's form only last. So "138000" passes until every field is filled. The code button refuses
// the same short number, and neither request is sent.
TEST_F(OlderResetTest, ChecksInItsOwnOrder) {
  const struct {
    const char* name;
    const char* mobile;
    const char* password;
    const char* code;
    const char* shown;
  } cases[] = {
      {"", "", "", "", "请输入用户名"},
      {"xiaoming", "", "", "", "请输入手机号"},
      {"xiaoming", "138000", "", "", "请输入密码"},
      {"xiaoming", "138000", "1", "", "请输入验证码"},
      {"xiaoming", "138000", "1", "123456", "请输入正确的手机号"},
  };
  for (const auto& c : cases) {
    fill(c.name, c.mobile, c.password, c.code);
    ASSERT_TRUE(driver.tap(UILocator::text("保存")));
    EXPECT_TRUE(waitForToast(c.shown)) << c.shown;
  }
  ASSERT_TRUE(driver.tap(UILocator::label("获取验证码")));
  EXPECT_TRUE(waitForToast("输入的手机号码无效"));
  EXPECT_TRUE(sentTo("/SMS/Send").empty());
  EXPECT_TRUE(sentTo("/User/FindPwd").empty());
}

// Tapping the code button shows "60s" in a 12-point title, and the request URL carries no bType.
// One second past a 60-second count, the button shows its end title. The same screen then sends a
// one-character password, and the server refuses it.
TEST_F(OlderResetTest, CodeRequestCountsDownWithItsOwnEndTitle) {
  fill("xiaoming", "13800000001", "", "");
  auto button = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label("获取验证码")));
  ASSERT_TRUE(driver.tap(button));
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "60s"; }, 15));
  EXPECT_EQ(button->titleLabel()->font()->pointSize(), 12);
  EXPECT_EQ(sentTo("/SMS/Send")[0].url.find("bType"), std::string::npos);
  // 61 seconds is one past the sixty the countdown starts from.
  advance(61);
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "点击重新获取"; }, 15));

  // A one-character password is this screen's to send; the server wants six.
  fill("xiaoming", "13800000001", "1", lastCode("13800000001"));
  ASSERT_TRUE(driver.tap(UILocator::text("保存")));
  EXPECT_TRUE(waitForToast("请输入6位以上新密码"));
  // Exactly one reset request is sent: the one the server refused.
  ASSERT_EQ(sentTo("/User/FindPwd").size(), 1u);
}

// A second tap while the reply is slow starts nothing: the code request and the reset are each
// sent once, the spinner covering the form until the reply.
TEST_F(OlderResetTest, ASecondTapWhileTheReplyIsSlowSendsNothing) {
  // The proxy stands between the app and the demo server, so a request can be held to make its
  // reply slow.
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  fill("xiaoming", "13800000001", "", "");
  proxy.hold("/SMS/Send");
  ASSERT_TRUE(driver.tap(UILocator::label("获取验证码")));
  // The test waits until the proxy holds exactly one code request before tapping again.
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/SMS/Send") == 1; }));
  driver.tap(UILocator::label("获取验证码"));
  // A predicate that never holds makes runUntil just run the main loop for 0.3 seconds. That is
  // time for a second request to go out if the tap started one.
  NSRunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(sentTo("/SMS/Send").size(), 1u);
  proxy.forward("/SMS/Send");
  // The held request is let through, and release must report success before the reply's toast is
  // awaited.
  ASSERT_TRUE(proxy.release("/SMS/Send"));
  ASSERT_TRUE(waitForToast("验证码已发送"));

  fill("xiaoming", "13800000001", "abcdef", lastCode("13800000001"));
  proxy.hold("/User/FindPwd");
  ASSERT_TRUE(driver.tap(UILocator::text("保存")));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/User/FindPwd") == 1; }));
  driver.tap(UILocator::text("保存"));
  NSRunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(sentTo("/User/FindPwd").size(), 1u);
  proxy.forward("/User/FindPwd");
  ASSERT_TRUE(proxy.release("/User/FindPwd"));
  // After the reset's reply, the screen leaves the top of the stack. The count is checked again so
  // that no late second request was sent.
  ASSERT_TRUE(runUntil([&] { return rootNav()->topViewController() != screen; }, 15));
  EXPECT_EQ(sentTo("/User/FindPwd").size(), 1u);
}

// Every control of the account forms at 320 x 480 with the keyboard up, whatever field is
// being edited: the form scrolls so that each one can be brought above the keyboard and tapped.
class FormReachTest : public AccountsTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The screen size is set before the base SetUp, so every screen is built at 320 x 480.
  void SetUp() override {
    UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
    AccountsTest::SetUp();
  }
  // Any name not matched here builds a Kp_ForgertController.
  static std::shared_ptr<UIViewController> make(const std::string& name) {
    if (name == "Kp_RegistController") return std::make_shared<Kp_RegistController>();
    if (name == "Kp_RegistController2") return std::make_shared<Kp_RegistController2>();
    if (name == "Kp_ForgetController") return std::make_shared<Kp_ForgetController>();
    if (name == "Kp_BindViewController") return std::make_shared<Kp_BindViewController>();
    return std::make_shared<Kp_ForgertController>();
  }
  // The controls a person can use: shown and taking touches, themselves and their ancestors.
  std::vector<std::shared_ptr<UIControl>> controls(const std::shared_ptr<UIView>& root) {
    std::vector<std::shared_ptr<UIControl>> out;
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
      if (v->isHidden() || !v->isUserInteractionEnabled()) return;
      if (auto c = std::dynamic_pointer_cast<UIControl>(v); c && driver.isVisible(c)) out.push_back(c);
      for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(root);
    return out;
  }
  // Scrolls the form so that the control lies wholly between the window's top and the
  // keyboard, if the form can; then whether a tap at its centre reaches it.
  bool bringAboveKeyboard(UIScrollView& form, const std::shared_ptr<UIControl>& control, double keyboardTop) {
    const CGRect r = control->convertRectToView(control->bounds(), nullptr);
    const double now = form.contentOffset().y;
    const double lowest = std::max(-form.contentInset().top, now + CGRectGetMaxY(r) - keyboardTop);
    const double highest = std::min(form.contentSize().height + form.contentInset().bottom - form.height(), now + r.origin.y);
    // The half-point slack absorbs rounding in the frames.
    if (lowest > highest + 0.5) return false;
    // The smallest scroll that shows the control is used.
    form.setContentOffset(CGPointMake(0, lowest));
    const CGRect moved = control->convertRectToView(control->bounds(), nullptr);
    auto hit = form.window()->hitTest(CGPointMake(CGRectGetMidX(moved), CGRectGetMidY(moved)), nullptr);
    // The tap counts if the hit view is the control, lies inside it, or contains it.
    return hit && (hit == control || hit->isDescendantOfView(control) || control->isDescendantOfView(hit));
  }
};

// For every text field in turn, the keyboard is raised by tapping that field. Then every usable
// control is scrolled above the keyboard and hit-tested. With the keyboard put away, the form must
// come back to offset 0 and fit without scrolling.
TEST_P(FormReachTest, EveryControlCanBeBroughtAboveTheKeyboard) {
  auto screen = make(GetParam());
  rootNav()->pushViewController(screen, false);
  NSRunLoop::main().runUntilIdle();
  advance(0.5);
  // The screen's root view must itself be the scroll view.
  auto form = std::dynamic_pointer_cast<UIScrollView>(screen->view());
  ASSERT_TRUE(form);
  std::vector<std::shared_ptr<UITextField>> fields;
  for (const auto& c : controls(form)) {
    if (auto f = std::dynamic_pointer_cast<UITextField>(c)) fields.push_back(f);
  }
  ASSERT_FALSE(fields.empty());
  for (const auto& field : fields) {
    SCOPED_TRACE(field->placeholder());
    auto keyboard = UIKeyboard::shared();
    // The next field is scrolled into view first when the keyboard is already up.
    if (keyboard->isVisible()) {
      ASSERT_TRUE(bringAboveKeyboard(*form, field, keyboard->frameInWindow().origin.y));
    }
    ASSERT_TRUE(driver.tap(field));
    advance(0.6);
    ASSERT_TRUE(keyboard->isVisible());
    const double keyboardTop = keyboard->frameInWindow().origin.y;
    for (const auto& control : controls(form)) {
      // The failure message uses the accessibility label, or the view's dumped text when the label
      // is empty.
      const std::string name = control->accessibilityLabel.empty() ? driver.dumpView(control)["text"].dump()
                                                                    : control->accessibilityLabel;
      EXPECT_TRUE(bringAboveKeyboard(*form, control, keyboardTop)) << control->className() << " " << name;
    }
  }
  hideKeyboard();
  advance(0.6);
  EXPECT_EQ(form->contentOffset().y, 0);
  EXPECT_FALSE(form->canScrollVertically());
}

// The five forms are named as strings, which make turns into screens.
INSTANTIATE_TEST_SUITE_P(AccountForms, FormReachTest,
                         ::testing::Values("Kp_RegistController", "Kp_RegistController2", "Kp_ForgetController",
                                           "Kp_BindViewController", "Kp_ForgertController"));

// The forms with a mobile field at 320 x 480, each field tapped in turn: the lift shows the field
// being edited whole between the status bar and the keyboard, and cuts no other field at the top
// (one that cannot show whole leaves the screen).
TEST_F(FormReachTest, TheLiftCutsNoFieldAtTheTop) {
  for (const char* name :
       {"Kp_LoginController", "Kp_RegistController", "Kp_ForgetController", "Kp_BindViewController", "Kp_ForgertController"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<UIViewController> screen = login;
    if (std::string(name) != "Kp_LoginController") {
      screen = make(name);
      rootNav()->pushViewController(screen, false);
      NSRunLoop::main().runUntilIdle();
      advance(0.5);
    }
    std::vector<std::shared_ptr<UITextField>> fields;
    for (const auto& c : controls(screen->view()))
      if (auto f = std::dynamic_pointer_cast<UITextField>(c)) fields.push_back(f);
    // At least two fields are needed for the check on the other fields to mean anything.
    ASSERT_GE(fields.size(), 2u);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      SCOPED_TRACE(fields[i]->placeholder());
      ASSERT_TRUE(driver.tap(fields[i]));
      advance(0.6);
      shot(std::string("lifted-") + name + "-" + std::to_string(i));
      EXPECT_TRUE(wholeAboveKeyboard(fields[i]));
      for (const auto& field : fields) {
        const CGRect r = field->convertRectToView(field->bounds(), nullptr);
        EXPECT_TRUE(r.origin.y >= 20 || CGRectGetMaxY(r) <= 0) << field->placeholder() << " at " << r.origin.y;
      }
      hideKeyboard();
      advance(0.6);
    }
    if (screen != login) rootNav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

// The voice-code line lies under the number pad while the mobile number is typed: a tap there
// is not the delete key's; the form is moved up by hand and the button is reached.
TEST_F(FormReachTest, TheVoiceCodeButtonUnderTheNumberPadIsReachedByScrolling) {
  ASSERT_TRUE(driver.tap(UILocator::text("注册")));
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的手机号码"), "13700000041"));
  advance(0.6);
  auto step1 = topAs<Kp_RegistController>();
  ASSERT_TRUE(step1);
  EXPECT_FALSE(driver.tap(UILocator::text("获取语音验证码")));
  EXPECT_EQ(step1->phoneText->text(), "13700000041");
  driver.drag({160, 250}, {160, 20}, 0.5, 10, true);
  advance(0.5);
  ASSERT_TRUE(driver.tap(UILocator::text("获取语音验证码")));
  EXPECT_TRUE(waitForToast("验证码已发送"));
  EXPECT_EQ(step1->phoneText->text(), "13700000041");
  ASSERT_EQ(sentTo("/SMS/Send").size(), 1u);
}

// A bare window with an empty root controller, and a driver bound to it, without the account
// screens. The driver is dropped before the window.
class PickListTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    window = UIWindow::create();
    window->setRootViewController(UIViewController::create());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override {
    driver.reset();
    window.reset();
    KpTest::TearDown();
  }
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<UIDriver> driver;
};

// Choosing a row hands its Name to the callback once and removes the list. A null Value gives zero
// rows. Tapping the cover then removes both the list and the cover, with no callback set.
TEST_F(PickListTest, ListViewHandsTheChosenItemOnceAndTheCoverClosesWithoutOne) {
  std::vector<std::string> chosen;
  auto list = Kp_ListView::initwithListArray(Value::parse(R"([{"Name":"北京市"},{"Name":"上海市"}])"),
                                             [&](const Value& item) { chosen.push_back(stringValue(item["Name"])); });
  list->setFrame(CGRectMake(0, 0, 200, 200));
  list->show();
  advance(1);
  ASSERT_TRUE(driver->tap(UILocator::text("上海市")));
  advance(1);
  EXPECT_EQ(chosen, std::vector<std::string>{"上海市"});
  EXPECT_FALSE(list->superview());

  auto empty = Kp_ListView::initwithListArray(Value(), nullptr);
  empty->setFrame(CGRectMake(0, 0, 200, 200));
  empty->show();
  advance(1);
  EXPECT_EQ(empty->numberOfRowsInSection(0), 0);
  auto cover = empty->cover();
  ASSERT_TRUE(cover);
  ASSERT_TRUE(driver->tap(cover));
  advance(1);
  EXPECT_FALSE(empty->superview());
  EXPECT_FALSE(cover->superview());
}

// A null Name reads as empty and a missing HasChild as 0, while the string "1" reads as 1.
// Choosing a province sets the button's title, leaves its label() text empty, and hides the list.
TEST_F(PickListTest, ProvinceRecordAndTheProvinceList) {
  const KpZProvince nulls = KpZProvince::initWithDictioary(Value::parse(R"({"Name":null,"RegionId":"110000"})"));
  EXPECT_EQ(nulls.name, "");
  EXPECT_EQ(nulls.regionId, "110000");
  EXPECT_EQ(nulls.HasChild, 0);
  EXPECT_EQ(KpZProvince::initWithDictioary(Value::parse(R"({"HasChild":"1"})")).HasChild, 1);

  auto button = Kp_Button::initWithFrame(CGRectMake(0, 0, 120, 30));
  // The button starts with a different name, so the check shows the title is replaced.
  button->setDict(Value{{"Name", "旧的"}});
  auto provinces = std::make_shared<KpZProvinceController>();
  provinces->provinceArray = {KpZProvince::initWithDictioary(Value{{"Name", "江苏省"}, {"RegionId", "320000"}})};
  provinces->button = button;
  window->rootViewController()->view()->addSubview(provinces->view());
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver->tap(UILocator::text("江苏省")));
  EXPECT_EQ(button->titleForState(UIControlStateNormal), "江苏省");
  EXPECT_EQ(button->label()->text(), "");
  EXPECT_TRUE(provinces->view()->isHidden());
}

// The window field is used only by the landscape test and is dropped before the base teardown.
class StudyPlanTest : public AccountsTest {
 protected:
  void TearDown() override {
    window.reset();
    AccountsTest::TearDown();
  }
  std::shared_ptr<UIWindow> window;
};

// Each course button lays a PlanWebView over the screen with its page URL, and "关闭" takes it away.
// courseTypeURL puts the code in the query percent-encoded: space, &, = and / become %20, %26, %3D
// and %2F.
TEST_F(StudyPlanTest, CourseButtonsLayTheirPagesOverTheScreen) {
  auto plan = KpScreenSlots::make("KpStudyPlanController");
  ASSERT_TRUE(plan);
  rootNav()->pushViewController(plan, false);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(plan->title(), "学习规划");

  ASSERT_TRUE(driver.tap(UILocator::text("基础一级")));
  NSRunLoop::main().runUntilIdle();
  auto overlay = std::dynamic_pointer_cast<PlanWebView>(driver.find(UILocator::className("PlanWebView")));
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->url, server->baseUrl() + "/CMS/ClassTypeInfo?ename=bljs_jyb_1");
  // The overlay holds its web view weakly, so lock yields null once that view is gone.
  auto web = overlay->webview.lock();
  ASSERT_TRUE(web && web->request() && web->request()->URL());
  EXPECT_EQ(web->request()->URL()->absoluteString(), overlay->url);

  ASSERT_TRUE(driver.tap(UILocator::text("关闭")));
  EXPECT_FALSE(overlay->superview());
  ASSERT_TRUE(driver.tap(UILocator::text("学习机器人")));
  NSRunLoop::main().runUntilIdle();
  overlay = std::dynamic_pointer_cast<PlanWebView>(driver.find(UILocator::className("PlanWebView")));
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->url, server->baseUrl() + "/CMS/learningRobotList");

  // A course code is only ever a query value.
  EXPECT_EQ(KpStudyPlanController::courseTypeURL("a b&c=/"),
            server->baseUrl() + "/CMS/ClassTypeInfo?ename=a%20b%26c%3D%2F");
}

// Kp_StudyPlanController is shown in a navigation controller in a window of its own. The bar must
// carry the image named "nav", and a view showing that image must be found in the window.
TEST_F(StudyPlanTest, TheLandscapeTableHasTheBarPicture) {
  auto nav = UINavigationController::initWithRootViewController(std::make_shared<Kp_StudyPlanController>());
  window = UIWindow::create();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  NSRunLoop::main().runUntilIdle();
  auto picture = nav->navigationBar()->backgroundImageForBarMetrics(UIBarMetrics::Default);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->name(), "nav");
  // A driver built on this window searches it, as the screen is not on the fixture's navigation
  // stack.
  EXPECT_TRUE(UIDriver(window).find(UILocator::image("nav")));
}

}  // namespace
