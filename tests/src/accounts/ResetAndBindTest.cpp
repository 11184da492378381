// Password reset and mobile binding through the driver against the demo server.
#include "AccountsFixture.h"
#include "accounts/Kp_BindViewController.h"
#include "accounts/Kp_ForgetController.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_TextField.h"
#include "foundation/NSRunLoop.h"
#include "sdk/SharingSDK.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"

namespace {

// Adds to AccountsTest one helper that reaches the reset screen from the log-in screen. The
// binding tests start instead from the WeChat sign-in.
class ResetAndBindTest : public AccountsTest {
 protected:
  // ASSERT in a void helper returns only from the helper, so a failed open does not by itself stop
  // the calling test.
  void openReset() {
    ASSERT_TRUE(driver.tap(UILocator::text("忘记密码?")));
    NSRunLoop::main().runUntilIdle();
    ASSERT_TRUE(topAs<Kp_ForgetController>());
  }
};

// Each row leaves one field bad: an empty name, a twelve-digit mobile, an empty code, then a
// five-character password. The rows follow the order in which the screen checks, so each expected
// toast is the first check that fails. Every row is refused on the device, so no reset request may
// reach the server.
TEST_F(ResetAndBindTest, ResetChecksInOrder) {
  openReset();
  const struct {
    const char* name;
    const char* mobile;
    const char* code;
    const char* password;
    const char* shown;
  } cases[] = {
      {"", "13800000001", "123456", "123456", "请输入用户名"},
      {"xiaoming", "138000000012", "123456", "123456", "请输入正确的手机号"},
      {"xiaoming", "13800000001", "", "123456", "请输入验证码"},
      {"xiaoming", "13800000001", "123456", "12345", "请输入6位以上新密码"},
  };
  // All four fields are rewritten on each round, so no value carries over from the row before.
  for (const auto& c : cases) {
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入用户名"), c.name));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), c.mobile));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), c.code));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的新密码"), c.password));
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
    // The streamed text names the expected toast in the failure message, which tells which row
    // failed.
    EXPECT_TRUE(waitForToast(c.shown)) << c.shown;
  }
  EXPECT_TRUE(sentTo("/User/FindPwd").empty());
}

// Whatever field is being edited, "确定" shows whole above the keyboard with it, as log-in's
// buttons do.
TEST_F(ResetAndBindTest, TheResetButtonShowsAboveTheKeyboard) {
  openReset();
  auto screen = topAs<Kp_ForgetController>();
  ASSERT_TRUE(screen);
  for (const char* placeholder : {"  请输入用户名", "  请输入手机号", "  请输入验证码", "  请输入您的新密码"}) {
    SCOPED_TRACE(placeholder);
    auto field = driver.find(UILocator::placeholder(placeholder));
    // Each field is tapped in turn, and positions are read only after advance(0.6).
    ASSERT_TRUE(driver.tap(field));
    advance(0.6);
    EXPECT_TRUE(wholeAboveKeyboard(field));
    EXPECT_TRUE(wholeAboveKeyboard(screen->sureBtn));
  }
  shot("reset-keyboard");
}

// The full reset runs through the voice-code request, a refused code, the accepted code, the
// return to log-in and a log-in with the new password.
TEST_F(ResetAndBindTest, ResetEndToEndAndTheNewPasswordLogsIn) {
  openReset();
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入用户名"), "xiaoming"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "13800000001"));
  // The keyboard is put away before the voice-code button is tapped, as that line can lie under
  // the number pad.
  hideKeyboard();
  ASSERT_TRUE(driver.tap(UILocator::text("获取语音验证码")));
  ASSERT_TRUE(waitForToast("语音验证码已发送"));
  // The new password goes in before the wrong code, so the refusal can be shown to leave it in
  // place.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的新密码"), "newpass1"));

  // A wrong code is refused and the screen keeps its fields.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), "000000"));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(waitForToast("验证码错误或已过期"));
  auto reset = topAs<Kp_ForgetController>();
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->passWordText->text(), "newpass1");

  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), lastCode("13800000001")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  // The second argument to runUntil is the time limit for the wait.
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_LoginController>() != nullptr; }, 15));
  EXPECT_TRUE(waitForToast("密码修改成功"));
  auto sent = sentTo("/User/FindPwd");
  // Two requests reach the server: the refused attempt and the accepted one.
  ASSERT_EQ(sent.size(), 2u);
  // sent[1] is the accepted request. Its body must carry the UserAccount form part and must not
  // carry the new password as typed.
  EXPECT_NE(sent[1].body.find("name=\"UserAccount\""), std::string::npos);
  EXPECT_EQ(sent[1].body.find("newpass1"), std::string::npos);  // enciphered

  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13800000001"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "xiaoming"));
  // After the reset, the former password must be refused.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "123456"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(waitForToast("手机号、用户名或密码错误"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "newpass1"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
}

// The WeChat sign-in is given an account that leads to the bind screen. There a ten-digit mobile
// is refused first, then an eleven-digit mobile without a code. With the SMS code the account is
// bound and the stored record checked.
TEST_F(ResetAndBindTest, BindingThroughTheCodeThreeRoad) {
  SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "wx123456");
  login->weChatBtnClick();
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_BindViewController>() != nullptr; }, 20));
  auto bind = topAs<Kp_BindViewController>();
  EXPECT_EQ(bind->nickName, "微信新同学");

  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "1370000003"));
  hideKeyboard();
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("请输入正确的手机号"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "13700000031"));
  hideKeyboard();
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  EXPECT_TRUE(waitForToast("请输入验证码"));

  ASSERT_TRUE(driver.tap(UILocator::label("获取短信验证码")));
  ASSERT_TRUE(waitForToast("验证码已发送"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), lastCode("13700000031")));
  hideKeyboard();
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  // The bound user's record is read back from the saved defaults.
  const Value record = defaults("KpuserInfo");
  EXPECT_EQ(record["Mobile"], "13700000031");
  EXPECT_EQ(record["NickName"], "微信新同学");
  EXPECT_FALSE(stringValue(record["UserId"]).empty());
  EXPECT_EQ(defaults("ISOAuthLogin"), "1");

  // The account works: a user path answers for it, and the next start opens the shell.
  restart();
  EXPECT_TRUE(shell());
}

// Back from the bind screen returns to the navigation root and stores no user record.
TEST_F(ResetAndBindTest, BindingBackGoesToTheFirstScreen) {
  SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "wx123456");
  login->weChatBtnClick();
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_BindViewController>() != nullptr; }, 20));
  auto nav = rootNav();
  // At least three controllers are stacked, so ending with one shows the back button skips the
  // screens in between, not merely one.
  ASSERT_GE(nav->viewControllers().size(), 3u);
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(defaults("KpuserInfo").is_null());
}

}  // namespace
