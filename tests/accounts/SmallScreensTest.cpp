// The older reset screen, the region pick-list components and the study-planning pages.
#include "AccountsFixture.h"
#include "accounts/KpStudyPlanController.h"
#include "accounts/KpZProvince.h"
#include "accounts/KpZProvinceController.h"
#include "accounts/Kp_Button.h"
#include "accounts/Kp_ForgertController.h"
#include "accounts/Kp_ListView.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_TextField.h"
#include "accounts/PlanWebView.h"
#include "foundation/NSRunLoop.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"
#include "web/UIWebView.h"

namespace {

// Each test pushes a fresh Kp_ForgertController onto the fixture's navigation stack and drains the
// run loop so its view is loaded before fields are touched.
class OlderResetTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    screen = std::make_shared<Kp_ForgertController>();
    rootNav()->pushViewController(screen, false);
    NSRunLoop::main().runUntilIdle();
  }
  void TearDown() override {
    screen.reset();
    AccountsTest::TearDown();
  }
  // Sets all four fields directly, without typing, so each case replaces every value left by the
  // one before.
  void fill(const std::string& name, const std::string& mobile, const std::string& password, const std::string& code) {
    screen->_usernameFied->setText(name);
    screen->_phoneTextField->setText(mobile);
    screen->_passwordFied->setText(password);
    screen->_yanzhengField->setText(code);
  }
  std::shared_ptr<Kp_ForgertController> screen;
};

// Each row fills one more field, so the toast names the first still-empty field in the screen's
// order; the last row has all four filled but a six-digit number, so the number check fails.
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
  // The code button with that same short number gives its own message, and neither the SMS nor the
  // reset endpoint is called at any point.
  ASSERT_TRUE(driver.tap(UILocator::label("获取验证码")));
  EXPECT_TRUE(waitForToast("输入的手机号码无效"));
  EXPECT_TRUE(sentTo("/SMS/Send").empty());
  EXPECT_TRUE(sentTo("/User/FindPwd").empty());
}

TEST_F(OlderResetTest, CodeRequestCountsDownWithItsOwnEndTitle) {
  fill("xiaoming", "13800000001", "", "");
  auto button = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label("获取验证码")));
  ASSERT_TRUE(driver.tap(button));
  // After the request the title counts from "60s" in a 12-point font, and the SMS URL carries no
  // bType parameter.
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "60s"; }, 15));
  EXPECT_EQ(button->titleLabel()->font()->pointSize(), 12);
  EXPECT_EQ(sentTo("/SMS/Send")[0].url.find("bType"), std::string::npos);
  // Moving the clock 61 seconds runs the countdown out, leaving this screen's own retry title.
  advance(61);
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "点击重新获取"; }, 15));

  // A one-character password is this screen's to send; the server wants six.
  fill("xiaoming", "13800000001", "1", lastCode("13800000001"));
  ASSERT_TRUE(driver.tap(UILocator::text("保存")));
  EXPECT_TRUE(waitForToast("请输入6位以上新密码"));
  // One FindPwd request goes out with the one-character password, and the toast is what comes
  // back.
  ASSERT_EQ(sentTo("/User/FindPwd").size(), 1u);
}

// A bare window with an empty root controller and its own UIDriver, without the accounts fixture.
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
  // After a choice the list has removed itself, and the callback ran exactly once with the tapped
  // name.
  EXPECT_FALSE(list->superview());

  // A null list with no callback shows zero rows, and tapping the cover closes both the list and
  // the cover.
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

TEST_F(PickListTest, ProvinceRecordAndTheProvinceList) {
  // Unlike the video list, a null Name reads as an empty string, a missing HasChild as 0, and the
  // string "1" as 1.
  const KpZProvince nulls = KpZProvince::initWithDictioary(Value::parse(R"({"Name":null,"RegionId":"110000"})"));
  EXPECT_EQ(nulls.name, "");
  EXPECT_EQ(nulls.regionId, "110000");
  EXPECT_EQ(nulls.HasChild, 0);
  EXPECT_EQ(KpZProvince::initWithDictioary(Value::parse(R"({"HasChild":"1"})")).HasChild, 1);

  // Picking a province puts its name in the button's title, clears the button's label text and
  // hides the province view.
  auto button = Kp_Button::initWithFrame(CGRectMake(0, 0, 120, 30));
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

class StudyPlanTest : public AccountsTest {};

// Each course button lays a PlanWebView over the screen whose url is the server base plus a course
// path, and its web view has requested that same URL; "关闭" takes the overlay off again.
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

}  // namespace
