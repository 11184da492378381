// A small stack of screens driven by a script: tap, type, expect, toasts in clock time,
// screenshots and dumps; a failed expectation names its line and stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Pixels.h"
#include "automation/ScriptRunner.h"
#include "progresshud/ProgressHUD.h"
#include "support/TestEnv.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextField.h"
#include "uikit/UIWindow.h"

namespace {

// A titled button with white text on the given background colour, shared by both test screens.
std::shared_ptr<UIButton> makeButton(const std::string& title, CGRect frame, std::shared_ptr<UIColor> colour) {
  auto b = UIButton::create(frame);
  b->setTitle(title, UIControlStateNormal);
  b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  b->setBackgroundColor(std::move(colour));
  return b;
}

// Shows "欢迎 " followed by the number it was made with, and a "返回" button that pops it.
class WelcomeScreen : public UIViewController {
 public:
  explicit WelcomeScreen(std::string phone) : phone_(std::move(phone)) {}
  void viewDidLoad() override {
    view()->setBackgroundColor(UIColor::colorWithRed(0.95, 0.9, 0.7, 1));
    auto hello = UILabel::create(CGRectMake(20, 100, 280, 40));
    hello->setText("欢迎 " + phone_);
    hello->setFont(UIFont::boldSystemFontOfSize(22));
    view()->addSubview(hello);
    auto back = makeButton("返回", CGRectMake(20, 200, 120, 44), UIColor::grayColor());
    back->addTarget(sharedAs<WelcomeScreen>(), &WelcomeScreen::goBack, UIControlEventTouchUpInside);
    view()->addSubview(back);
  }
  void goBack() { navigationController()->popViewControllerAnimated(true); }

 private:
  std::string phone_;
};

// A login page with the "02" logo, a phone field, "登录" and "退出"; it records the index of every
// alert button pressed, in order.
class LoginScreen : public UIViewController, public UIAlertViewDelegate {
 public:
  void viewDidLoad() override {
    view()->setBackgroundColor(UIColor::colorWithRed(0.85, 0.93, 1, 1));
    auto logo = UIImageView::create(CGRectMake(110, 30, 100, 62));
    logo->setImage(UIImage::imageNamed("02"));
    view()->addSubview(logo);
    auto title = UILabel::create(CGRectMake(20, 100, 280, 30));
    title->setText("登录页");
    title->setTextAlignment(NSTextAlignment::Center);
    view()->addSubview(title);
    phone = UITextField::create(CGRectMake(20, 150, 280, 44));
    phone->setPlaceholder("手机号");
    phone->borderStyle = UITextBorderStyle::RoundedRect;
    view()->addSubview(phone);
    auto login = makeButton("登录", CGRectMake(20, 220, 280, 44), UIColor::colorWithRed(0.94, 0.42, 0, 1));
    login->addTarget(sharedAs<LoginScreen>(), &LoginScreen::logIn, UIControlEventTouchUpInside);
    view()->addSubview(login);
    auto quit = makeButton("退出", CGRectMake(20, 400, 100, 44), UIColor::grayColor());
    quit->addTarget(sharedAs<LoginScreen>(), &LoginScreen::askToQuit, UIControlEventTouchUpInside);
    view()->addSubview(quit);
  }
  void askToQuit() {
    UIAlertView::initWithTitle("提示", "你确定要退出吗?", sharedAs<LoginScreen>(), "取消", {"确定"})->show();
  }
  void alertView_clickedButtonAtIndex(UIAlertView&, long index) override { pressed.push_back(index); }
  std::vector<long> pressed;
  // The toast is a text HUD hidden after 0.7 seconds and removed with it, which the first script
  // checks by advancing 0.7 and expecting it gone.
  void logIn() {
    phone->resignFirstResponder();
    auto hud = ProgressHUD::showHUDAddedTo(UIApplication::sharedApplication().lastWindow(), true);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("已登录");
    hud->removeFromSuperViewOnHide = true;
    hud->hide(true, 0.7);
    navigationController()->pushViewController(std::make_shared<WelcomeScreen>(phone->text()), true);
  }
  std::shared_ptr<UITextField> phone;
};

// A 320 x 480 window with a navigation stack rooted at LoginScreen; screenshots and dumps go to
// the test's data directory, and the shared application is reset afterwards.
class ScriptRunnerTest : public KpTest {
 protected:
  void SetUp() override {
    KpTest::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->setRootViewController(UINavigationController::initWithRootViewController(std::make_shared<LoginScreen>()));
    window->makeKeyAndVisible();
    runner.setOutputDirectory(dataDir->path());
  }
  void TearDown() override {
    window.reset();
    UIApplication::sharedApplication().reset();
    KpTest::TearDown();
  }
  std::shared_ptr<UIWindow> window;
  ScriptRunner runner;
};

TEST_F(ScriptRunnerTest, DrivesAStackOfScreens) {
  ScriptResult r = runner.run(R"(# log in with a phone number
expect "登录页"
expect-image 02
tap "手机号"
type "13800000000"
screenshot login.png
tap "登录"
expect "欢迎 13800000000"
expect-not "登录页"
expect-not-image 02.png
expect-toast "已登录"
screenshot shots/welcome.png 2
advance 0.7
expect-not "已登录"
dump tree.json
tap "返回"
expect "登录页"
)");
  ASSERT_TRUE(r.ok) << r.message;
  // Sixteen commands, the comment line not counted; the three files are login.png,
  // shots/welcome.png and tree.json.
  EXPECT_EQ(r.log.size(), 16u);
  ASSERT_EQ(r.files.size(), 3u);
  // When KP_KEEP_SCREENSHOTS names a directory, the two pictures are copied there to be looked at.
  if (const char* keep = std::getenv("KP_KEEP_SCREENSHOTS")) {
    for (const char* f : {"login.png", "shots/welcome.png"})
      std::filesystem::copy_file(dataDir->file(f), std::string(keep) + "/" + std::filesystem::path(f).filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  Picture login = Picture::fromPNG(dataDir->file("login.png"));
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login.width(), 320);
  // The login background colour 0.85, 0.93, 1 times 255 rounds to 217, 237, 255.
  Rgb loginBackground{217, 237, 255};
  EXPECT_TRUE(login.at(5, 120).near(loginBackground, 3)) << login.at(5, 120);
  EXPECT_GT(login.ink(20, 150, 280, 44, loginBackground).count, 100);  // the field with the typed number
  // Pixels that differ from the button colour, 0.94 and 0.42 of 255 rounding to 240 and 107, are
  // the title's letters.
  EXPECT_GT(login.ink(20, 220, 280, 44, {240, 107, 0}).count, 20);     // the button's title

  Picture welcome = Picture::fromPNG(dataDir->file("shots/welcome.png"));
  ASSERT_TRUE(welcome.ok());
  // The scale 2 in the script doubles 320 to 640 wide, and more than ten colours show the page was
  // really drawn.
  EXPECT_EQ(welcome.width(), 640);  // taken at twice the size
  EXPECT_GT(welcome.colours(0, 0, 640, 960), 10u);

  std::ifstream in(dataDir->file("tree.json"));
  Value tree = Value::parse(in);
  EXPECT_NE(tree.dump().find("欢迎 13800000000"), std::string::npos);
  EXPECT_EQ(tree.dump().find("已登录"), std::string::npos);  // the toast had gone
}

TEST_F(ScriptRunnerTest, PressesAlertButtonsByTitleAndIndex) {
  ScriptResult r = runner.run(R"(tap "退出"
expect "你确定要退出吗?"
screenshot alert.png
press "确定"
expect-not "你确定要退出吗?"
tap "退出"
press 0
expect-not "你确定要退出吗?"
press "确定"
)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 9) << r.message;  // no alert is left to press
  auto login = std::dynamic_pointer_cast<LoginScreen>(
      std::dynamic_pointer_cast<UINavigationController>(window->rootViewController())->viewControllers()[0]);
  EXPECT_EQ(login->pressed, (std::vector<long>{1, 0}));
  Picture shot = Picture::fromPNG(dataDir->file("alert.png"));
  ASSERT_TRUE(shot.ok());
  if (const char* keep = std::getenv("KP_KEEP_SCREENSHOTS")) {
    std::filesystem::copy_file(dataDir->file("alert.png"), std::string(keep) + "/alert.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(ScriptRunnerTest, HardwareKeysAnswerAlertsAndEndEditing) {
  ScriptResult r = runner.run(R"(tap "退出"
key escape
expect-not "你确定要退出吗?"
tap "退出"
key return
expect-not "你确定要退出吗?"
tap "手机号"
type "139"
key escape
key escape
)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 10) << r.message;  // editing had already ended
  auto login = std::dynamic_pointer_cast<LoginScreen>(
      std::dynamic_pointer_cast<UINavigationController>(window->rootViewController())->viewControllers()[0]);
  EXPECT_EQ(login->pressed, (std::vector<long>{0, 1}));
  EXPECT_FALSE(login->phone->isFirstResponder());
  EXPECT_EQ(login->phone->text(), "139");
}

// A picture button shows its name only in its picture: wait and expect find it by its label,
// as tap label does.
TEST_F(ScriptRunnerTest, WaitAndExpectFindAPictureButtonByItsLabel) {
  // The button's name lives only in its accessibility label, and hiding it makes expect-not pass
  // and wait fail on its second line.
  auto choice = UIButton::create(CGRectMake(20, 300, 150, 100));
  choice->setBackgroundImage(UIImage::imageNamed("03"), UIControlStateNormal);
  choice->accessibilityLabel = "学生";
  window->addSubview(choice);
  ScriptResult r = runner.run("wait \"学生\" 0.05\nexpect \"学生\"\ntap label \"学生\"\n");
  EXPECT_TRUE(r.ok) << r.message;
  choice->setHidden(true);
  r = runner.run("expect-not \"学生\"\nwait \"学生\" 0.05\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 2) << r.message;
}

TEST_F(ScriptRunnerTest, FailedExpectationNamesTheLineAndStops) {
  ScriptResult r = runner.run(
      "tap \"手机号\"\n"
      "expect \"没有这个\"\n"
      "type \"1\"\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedLine, 2);
  EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("没有这个"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("登录页"), std::string::npos) << r.message;  // what the screen showed instead
  auto login = std::dynamic_pointer_cast<LoginScreen>(
      std::dynamic_pointer_cast<UINavigationController>(window->rootViewController())->viewControllers()[0]);
  EXPECT_EQ(login->phone->text(), "");  // line 3 never ran
}

TEST_F(ScriptRunnerTest, ReportsCommandErrors) {
  struct Row {
    const char* script;
    const char* inMessage;
  };
  const Row rows[] = {
      {"tap \"不存在\"", "not on the screen"},
      {"type \"1\"", "no first responder"},
      {"press \"确定\"", "no alert button"},
      {"advance x", "not a number"},
      {"advance nan", "not a number"},
      {"advance inf", "not a number"},
      {"advance -1", "forward"},
      {"screenshot a.png 0", "scale"},
      {"swipe sideways", "left, right, up or down"},
      {"fly \"x\"", "unknown command"},
      {"expect-image 14", "not on the screen"},
      {"tap sideways \"x\"", "unknown locator"},
      {"wait \"不会出现\" 0.05", "did not show"},
      {"expect \"a", "unterminated"},
      {"key f1", "no key named"},
      {"key tab", "did nothing"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    ScriptResult r = runner.run(row.script);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 1);
    EXPECT_NE(r.message.find(row.inMessage), std::string::npos) << r.message;
  }
}

TEST_F(ScriptRunnerTest, RunsAScriptFile) {
  std::string path = dataDir->file("flow.kps");
  {
    std::ofstream out(path);
    out << "tap \"手机号\"\ntype \"139\"\nexpect \"139\"\n";
  }
  // runFile runs the script saved above, and a file that does not exist gives a failed result.
  ScriptResult r = runner.runFile(path);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(runner.runFile(dataDir->file("missing.kps")).ok);
}

}  // namespace
