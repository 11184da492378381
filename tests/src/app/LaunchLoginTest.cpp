// Start-up, the pupil/teacher choice and the password log-in, through the driver against the
// demo server.
#include <sys/stat.h>

#include "AccountsFixture.h"
#include "AppFixture.h"
#include "accounts/Kp_ForgetController.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_RegistController.h"
#include "accounts/Kp_TextField.h"
#include "accounts/Kp_identitySelectController.h"
#include "app/AppDelegate.h"
#include "app/KpNavigationController.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "net/Reachability.h"
#include "progresshud/ProgressHUD.h"
#include "sdk/SharingSDK.h"
#include "support/DroppingProxy.h"
#include "support/KpCredentialStore.h"
#include "uikit/UIApplication.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {
void setDefault(const std::string& key, const Value& v) { NSUserDefaults::standardUserDefaults().setObject(v, key); }
}  // namespace

TEST_F(AppTest, FirstLaunchAsksForATokenAndTheSwitchWithoutTokenAndShowsTheChoice) {
  launch();
  EXPECT_TRUE(topAs<Kp_identitySelectController>());
  EXPECT_EQ(defaults("switchs"), "0");

  auto token = sentTo("/Token/Access_Token");
  auto init = sentTo("/App/Init");
  ASSERT_EQ(token.size(), 1u);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_FALSE(token[0].tokenHeader);
  EXPECT_FALSE(init[0].tokenHeader);

  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(waitForDefault("IsShowReferrer"));
  EXPECT_EQ(defaults("IsShowReferrer"), "0");

  // The next start has a token: no second token request, and the switch goes with the token.
  restart();
  EXPECT_EQ(sentTo("/Token/Access_Token").size(), 1u);
  ASSERT_EQ(sentTo("/App/Init").size(), 2u);
  EXPECT_TRUE(sentTo("/App/Init")[1].tokenHeader);
}

TEST_F(AppTest, SharingSDKIsRegisteredWithTheEditionsCredentials) {
  struct Case {
    const char* bundleIdentifier;
    const char* edition;
  };
  for (const Case c : {Case{"com.kp.english.primary", "primary"}, Case{"com.kp.english.middle", "middle"}}) {
    SCOPED_TRACE(c.bundleIdentifier);
    Settings::shared().set("bundle.identifier", c.bundleIdentifier);
    UIApplication::sharedApplication().reset();
    launch();
    auto r = SharingSDK::registration();
    auto& s = Settings::shared();
    EXPECT_EQ(r.appKey, s.string("sharing.appKey"));
    EXPECT_EQ(r.platforms, (std::vector<int>{997, 998}));
    EXPECT_EQ(r.connectors, (std::vector<std::string>{"WeChat", "QQ"}));
    const std::string prefix = std::string("sharing.") + c.edition + ".";
    EXPECT_EQ(r.setups[998]["appId"], s.string(prefix + "qqAppId"));
    EXPECT_EQ(r.setups[998]["authType"], "both");
    EXPECT_EQ(r.setups[997]["appId"], s.string(prefix + "wechatAppId"));
  }
}

TEST_F(AppTest, InitReplyStoresTheReferrerSwitchAsTextOrRemovesIt) {
  struct Case {
    Value reply;
    Value expected;  // null: removed
  };
  const Case cases[] = {
      {{{"success", true}, {"data", {{"IsShowReferrer", 1}}}}, "1"},
      {{{"success", 1}, {"data", {{"IsShowReferrer", "0"}}}}, "0"},
      {{{"success", true}, {"data", {{"IsShowReferrer", "2"}}}}, nullptr},
      {{{"success", true}, {"data", {{"IsShowReferrer", nullptr}}}}, nullptr},
      {{{"success", true}, {"data", nullptr}}, nullptr},
      {{{"success", true}, {"data", "1"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    setDefault("IsShowReferrer", "1");
    AppDelegate::handleInitReply(c.reply);
    EXPECT_EQ(defaults("IsShowReferrer"), c.expected);
  }
  // A refused reply changes nothing.
  setDefault("IsShowReferrer", "0");
  AppDelegate::handleInitReply({{"success", 0}, {"data", {{"IsShowReferrer", 1}}}});
  EXPECT_EQ(defaults("IsShowReferrer"), "0");
}

TEST_F(AppTest, RootScreenFollowsTheStoredLogInState) {
  struct Case {
    const char* name;
    bool userRecord;
    const char* oauth;  // nullptr: not stored
    bool loginRecord;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing stored", false, nullptr, false, "Kp_identitySelectController"},
      {"user record, no log-in record", true, "0", false, "Kp_identitySelectController"},
      {"user record and log-in record without password", true, "0", true, "Kp_LoginController"},
      {"user record without ISOAuthLogin", true, nullptr, true, "Kp_LoginController"},
      {"QQ/WeChat log-in", true, "1", false, "Kp_SliderMainController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& d = NSUserDefaults::standardUserDefaults();
    for (const char* k : {"KpuserInfo", "ISOAuthLogin", "KploginInfo"}) d.removeObjectForKey(k);
    if (c.userRecord) setDefault("KpuserInfo", {{"UserId", "1001"}, {"UserName", "xiaoming"}, {"NickName", ""}});
    if (c.oauth) setDefault("ISOAuthLogin", c.oauth);
    if (c.loginRecord) {
      setDefault("KploginInfo", {{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", ""}, {"UserType", "Student-"}});
    }
    UIApplication::sharedApplication().reset();
    launch();
    ASSERT_TRUE(topScreen());
    EXPECT_EQ(topScreen()->className(), c.expected);
  }
  // None of these starts logs in by itself.
  EXPECT_TRUE(sentTo("/Account/Login").empty());
  // The shell of a stored QQ/WeChat log-in sits in the app's navigation controller.
  auto root = AppDelegate::APP()->window->rootViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<KpNavigationController>(root));
}

TEST_F(AppTest, ChoiceStoresTheUserTypeAndKeepsTheRestOfTheLogInRecord) {
  setDefault("KploginInfo", {{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", ""}, {"UserType", "Student-"}});
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("老师")));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->type, "Teacher-");
  EXPECT_EQ(defaults("loginType"), "Teacher-");
  EXPECT_EQ(defaults("KploginInfo"),
            (Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", ""}, {"UserType", "Teacher-"}}));
  EXPECT_EQ(login->phoneText->text(), "13800000001");

  // A swipe to the right goes back; the pupil button stores "Student-".
  ASSERT_TRUE(driver.swipe(SwipeDirection::Right));
  ASSERT_TRUE(topAs<Kp_identitySelectController>());
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  EXPECT_EQ(defaults("loginType"), "Student-");
  EXPECT_EQ(defaults("KploginInfo")["UserType"], "Student-");
}

TEST_F(AppTest, LogInScreenOpensRegistrationAndPasswordReset) {
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
  ASSERT_TRUE(driver.tap(UILocator::text("注册")));
  advance(0.5);
  EXPECT_TRUE(topAs<Kp_RegistController>());
  login->navigationController()->popToViewController(login, false);
  ASSERT_TRUE(driver.tap(UILocator::text("忘记密码?")));
  advance(0.5);
  EXPECT_TRUE(topAs<Kp_ForgetController>());
}

TEST_F(AppTest, LogInChecksRunInOrderAndSendNothing) {
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  struct Case {
    const char* mobile;
    const char* user;
    const char* password;
    const char* toast;
  };
  const Case cases[] = {
      {"", "", "", "请输入正确的手机号"},
      {"1380000000", "", "", "请输入正确的手机号"},
      {"138000000011", "xiaoming", "123456", "请输入正确的手机号"},
      {"abcdefghijk", "", "", "请输入用户名"},  // only the length of the number counts
      {"13800000001", "xiaoming", "", "请输入密码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), c.mobile));
    // The field's number pad types no letters: letters are put into the field directly.
    auto mobile = std::dynamic_pointer_cast<UITextField>(driver.find(UILocator::placeholder("手机号")));
    ASSERT_TRUE(mobile);
    if (mobile->text() != c.mobile) mobile->setText(c.mobile);
    ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), c.user));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), c.password));
    ASSERT_TRUE(driver.tap(UILocator::text("登录")));
    EXPECT_EQ(driver.toastTexts(), std::vector<std::string>{c.toast});
    advance(1);  // the toast goes
  }
  EXPECT_TRUE(sentTo("/Account/Login").empty());
}

TEST_F(AppTest, WrongPasswordShowsTheServersMessageAndStoresNothing) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "wrong-one"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  EXPECT_TRUE(driver.hasText("正在登录"));
  ASSERT_TRUE(driver.waitForText("手机号、用户名或密码错误", 20));
  EXPECT_FALSE(driver.hasText("正在登录"));
  EXPECT_TRUE(defaults("KpuserInfo").is_null());
  EXPECT_TRUE(defaults("ISOAuthLogin").is_null());
  EXPECT_EQ(KpCredentialStore::shared().loginPassword(), "");
  EXPECT_TRUE(topAs<Kp_LoginController>());
}

TEST_F(AppTest, RightPasswordStoresTheRecordsAndOpensTheShell) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  // What the field holds when the reply comes is not what was sent: the sent one is kept.
  login->passWardText->setText("typed-meanwhile");
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));

  const Value record = defaults("KploginInfo");
  EXPECT_EQ(record, (Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", ""}, {"UserType", "Student-"}}));
  // The password lives in the credential store, readable by the owner only.
  EXPECT_EQ(KpCredentialStore::shared().loginPassword(), "123456");
  struct stat st {};
  ASSERT_EQ(::stat(KpCredentialStore::path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().dictionaryRepresentation().dump().find("123456"), std::string::npos);

  const Value user = defaults("KpuserInfo");
  EXPECT_EQ(user["UserId"], "1001");
  EXPECT_EQ(user["NickName"], "小明");
  EXPECT_EQ(defaults("ISOAuthLogin"), "0");
  auto root = AppDelegate::APP()->window->rootViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<KpNavigationController>(root));
  EXPECT_TRUE(shell());
  EXPECT_TRUE(driver.hasText("登陆成功"));
  EXPECT_FALSE(Log::shared().contains("123456"));
}

// The pupil's log-in slow, back to the choice, the teacher logs in; then the pupil's reply lands:
// the latest log-in decides, the late one stores nothing and opens nothing.
TEST_F(AppTest, ANewerLogInWinsOverTheLateReplyOfAnOlderOne) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  proxy.hold("/Account/Login");
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/Account/Login") == 1; }));
  proxy.forward("/Account/Login");
  ASSERT_TRUE(driver.swipe(SwipeDirection::Right));
  advance(1);
  ASSERT_TRUE(topAs<Kp_identitySelectController>());

  ASSERT_NO_FATAL_FAILURE(logInAs("老师", "13900000001", "laoshi"));
  auto teachersShell = shell();
  const Value teacher = defaults("KpuserInfo");
  ASSERT_NE(teacher["UserId"], "1001");
  // The teacher's first tab, once its reads have come back.
  NSRunLoop::main().runUntil([] { return false; }, 1.5);
  const std::string firstTab = teachersShell->mainVC->viewControllers().front()->className();

  ASSERT_TRUE(proxy.release("/Account/Login"));
  NSRunLoop::main().runUntil([] { return false; }, 1.5);
  EXPECT_EQ(shell(), teachersShell);
  EXPECT_EQ(defaults("KpuserInfo"), teacher);
  EXPECT_EQ(defaults("loginType"), "Teacher-");
  EXPECT_EQ(defaults("KploginInfo")["UserType"], "Teacher-");
  EXPECT_EQ(defaults("KploginInfo")["UserName"], "laoshi");
  EXPECT_EQ(shell()->mainVC->viewControllers().front()->className(), firstTab);
}

TEST_F(AppTest, WithoutNetworkTheUserSeesBothFailures) {
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  Reachability::reachabilityForInternetConnection().setStatusOverride(Reachability::NetworkStatus::NotReachable);
  Settings::shared().set("api.host", "127.0.0.1:1");  // nothing listens there
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  EXPECT_TRUE(driver.hasText("登录失败"));
  ASSERT_TRUE(driver.waitForText("登录失败了", 20));
  EXPECT_TRUE(defaults("KpuserInfo").is_null());
}

TEST_F(AppTest, RestartLogsInAgainWithTheStoredPasswordAndLogsNoSecret) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  logInAsPupil();
  ASSERT_EQ(sentTo("/Account/Login").size(), 1u);

  // The log-in screen fills itself from the stored record and logs in at once; its reply may
  // already be in when the start returns, so the request it sent is what shows the stored fields.
  restart();
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  auto logins = sentTo("/Account/Login");
  ASSERT_EQ(logins.size(), 2u);
  for (const char* field : {"Mobile", "UserName", "Password", "UserType"}) {
    SCOPED_TRACE(field);
    EXPECT_FALSE(multipartField(logins[0].body, field).empty());
    EXPECT_EQ(multipartField(logins[1].body, field), multipartField(logins[0].body, field));
  }
  EXPECT_FALSE(Log::shared().contains("123456"));
}

TEST_F(AppTest, AnOlderRecordWithThePasswordInItMovesItToTheCredentialStore) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  setDefault("KpuserInfo", {{"UserId", "1001"}});
  setDefault("ISOAuthLogin", "0");
  setDefault("KploginInfo", {{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", "123456"}, {"UserType", "Student-"}});
  restart();
  EXPECT_EQ(defaults("KploginInfo")["Password"], "");
  EXPECT_EQ(KpCredentialStore::shared().loginPassword(), "123456");
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
}

TEST_F(AppTest, AnOlderRecordKeepsItsPasswordWhileTheCredentialStoreCannotTakeIt) {
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  setDefault("KpuserInfo", {{"UserId", "1001"}});
  setDefault("ISOAuthLogin", "0");
  setDefault("KploginInfo", {{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", "123456"}, {"UserType", "Student-"}});
  // A folder where the credentials file belongs: the store cannot be written.
  ASSERT_EQ(::mkdir(KpCredentialStore::path().c_str(), 0700), 0);
  // The automatic log-in's reply may arrive at any point after the start: the record must hold
  // the password both before it and after it, so that every later start can log in too.
  for (std::size_t start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    restart();
    EXPECT_EQ(defaults("KploginInfo")["Password"], "123456");
    ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
    EXPECT_EQ(sentTo("/Account/Login").size(), start);
    EXPECT_EQ(defaults("KploginInfo")["Password"], "123456");
  }
  EXPECT_FALSE(Log::shared().contains("123456"));
}

TEST_F(AppTest, KeyboardLiftKeepsTheFieldAndTheButtonsAboveTheKeyboard) {
  UIScreen::mainScreen().setSize({320, 480});
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
  const auto enter = driver.find(UILocator::text("登录"));
  const auto reg = driver.find(UILocator::text("注册"));
  ASSERT_TRUE(enter && reg);
  // Each field, then the keyboard's slide: the field and "登录" show whole above the keyboard,
  // "注册" too below the first field (the first would have to leave the screen for it).
  for (const auto& field : {login->phoneText, login->userNameText, login->passWardText}) {
    SCOPED_TRACE(field->placeholder());
    ASSERT_TRUE(driver.tap(field));
    advance(0.6);
    EXPECT_EQ(UIView::lastAnimationName(), "ResizeForKeyboard");
    EXPECT_TRUE(wholeAboveKeyboard(field));
    EXPECT_TRUE(wholeAboveKeyboard(enter));
    if (field != login->phoneText) {
      EXPECT_TRUE(wholeAboveKeyboard(reg));
    }
    EXPECT_GE(field->convertRectToView(field->bounds(), nullptr).origin.y, 20);
    // A drag up the form's margin brings what the keyboard still covers into view, keeping the
    // keyboard; a drag back down shows the field again.
    const double keyboardTop = UIKeyboard::shared()->frameInWindow().origin.y;
    driver.drag(CGPointMake(10, keyboardTop - 10), CGPointMake(10, 30), 0.5, 10, true);
    advance(1);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(wholeAboveKeyboard(enter));
    EXPECT_TRUE(wholeAboveKeyboard(reg));
    driver.drag(CGPointMake(10, 30), CGPointMake(10, keyboardTop - 10), 0.5, 10, true);
    advance(1);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(wholeAboveKeyboard(field));
  }
  login->view()->endEditing(true);
  EXPECT_DOUBLE_EQ(login->view()->y(), 0);
  // Text starts 10 points in, 30 on this screen.
  auto field = Kp_TextField::initWithFrame(CGRectMake(0, 0, 270, 40));
  EXPECT_DOUBLE_EQ(field->textRectForBounds(field->bounds()).origin.x, 10);
  EXPECT_DOUBLE_EQ(login->phoneText->textRectForBounds(login->phoneText->bounds()).origin.x, 30);
}

// "登录" tapped while a lifted field is being edited: the keyboard goes and the form comes down, so
// the progress box shows whole while the log-in is on its way, at both sizes.
class LogInProgressTest : public AppTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  void SetUp() override {
    UIScreen::mainScreen().setSize(GetParam());
    AppTest::SetUp();
  }
};

TEST_P(LogInProgressTest, TheBoxShowsWholeWhenTheKeyboardWasUp) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  launch();
  ASSERT_TRUE(waitForDefault("token"));
  proxy.hold("/Account/Login");
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  advance(0.6);
  ASSERT_TRUE(UIKeyboard::shared()->isVisible());
  // The small screen lifts the form for the password; the taller one needs no lift.
  if (GetParam().height < 600) {
    ASSERT_LT(login->view()->y(), 0);
  }
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  advance(0.6);
  shot("login-progress-" + std::to_string(static_cast<int>(GetParam().width)));
  // The progress view covers the form; its box is what shows.
  auto hud = ProgressHUD::HUDForView(login->view());
  ASSERT_TRUE(hud && hud->isShown());
  EXPECT_EQ(hud->labelText(), "正在登录");
  const CGRect box = hud->convertRectToView(hud->boxRect(), nullptr);
  EXPECT_GE(box.origin.y, 20);
  EXPECT_LE(CGRectGetMaxY(box), GetParam().height);
  EXPECT_FALSE(UIKeyboard::shared()->isVisible());
  EXPECT_DOUBLE_EQ(login->view()->y(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, LogInProgressTest, ::testing::Values(CGSizeMake(320, 480), CGSizeMake(375, 667)),
                         [](const auto& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

TEST_F(AppTest, OnATallerScreenTheLogInFormNeedsNoLift) {
  launch();
  ASSERT_TRUE(driver.tap(UILocator::label("学生")));
  auto login = topAs<Kp_LoginController>();
  ASSERT_TRUE(login);
  ASSERT_TRUE(driver.tap(login->passWardText));
  advance(0.6);
  EXPECT_DOUBLE_EQ(login->view()->y(), 0);
  EXPECT_TRUE(wholeAboveKeyboard(login->passWardText));
  EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::text("登录"))));
  EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::text("注册"))));
}
