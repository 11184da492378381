// Registration through the driver: step 1's checks and code check, step 2 with the fold-out
// province list and the location preset, the name check, the new account logging in; the
// keyboard lift of the form screens on a small screen.
#include <set>

#include "AccountsFixture.h"
#include "../study/StudyApi.h"
#include "accounts/Kp_AccountFormController.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_RegistController.h"
#include "accounts/Kp_RegistController2.h"
#include "uikit/UIKeyboard.h"
#include "accounts/Kp_TextField.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "location/CLGeocoder.h"
#include "location/CLLocationManager.h"
#include "support/DroppingProxy.h"
#include "buttons/KpZ_Button.h"
#include "uikit/TextLayout.h"
#include "uikit/UIFont.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextField.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"

namespace {

class RegistrationTest : public AccountsTest {
 protected:
  // The app started afresh on a phone of this size.
  void restartOn(CGSize size) {
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
  }
  void openStep1() {
    ASSERT_TRUE(driver.tap(UILocator::text("注册")));
    NSRunLoop::main().runUntilIdle();
    ASSERT_TRUE(topAs<Kp_RegistController>());
  }
  // Step 1 with a code from the server, up to step 2.
  void throughStep1(const std::string& mobile, const std::string& password) {
    openStep1();
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的手机号码"), mobile));
    ASSERT_TRUE(driver.tap(UILocator::label("获取短信验证码")));
    ASSERT_TRUE(waitForToast("验证码已发送"));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), lastCode(mobile)));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的密码"), password));
    ASSERT_TRUE(driver.tap(UILocator::text("下一步")));

    ASSERT_TRUE(runUntil([this] { return topAs<Kp_RegistController2>() != nullptr; }, 15));
    NSRunLoop::main().runUntilIdle();
  }
  std::shared_ptr<Kp_RegistController2> step2() { return topAs<Kp_RegistController2>(); }
  bool provincesLoaded() {
    auto s = step2();
    return s && !s->areaArray.empty();
  }
};

TEST_F(RegistrationTest, StepOneChecksInOrderAndSendsNothing) {
  openStep1();
  const struct {
    const char* mobile;
    const char* password;
    const char* code;
    const char* shown;
  } cases[] = {
      {"", "", "", "请输入手机号"},
      {"1370000000", "", "", "请输入正确的手机号"},
      {"13700000011", "12345", "", "请输入6位以上密码"},
      {"13700000011", "123456", "", "请输入验证码"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的手机号码"), c.mobile));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的密码"), c.password));
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), c.code));
    ASSERT_TRUE(driver.tap(UILocator::text("下一步")));
    EXPECT_TRUE(waitForToast(c.shown)) << c.shown;
  }
  EXPECT_TRUE(sentTo("/SMS/CheckVerificationCode").empty());

  // A wrong code is refused by the server and the screen stays.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入验证码"), "000000"));
  ASSERT_TRUE(driver.tap(UILocator::text("下一步")));
  EXPECT_TRUE(waitForToast("验证码错误或已过期"));
  EXPECT_TRUE(topAs<Kp_RegistController>());
}

TEST_F(RegistrationTest, EndToEndWithTheProvinceListAndTheLocationPreset) {
  CLLocationManager::setLocation(CLLocation{{23.13, 113.26}});
  CLPlacemark guangdong;
  guangdong.administrativeArea = "广东省";
  CLGeocoder::setAnswer({guangdong});

  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000021", "abcdef"));
  auto s2 = step2();
  EXPECT_EQ(s2->phoneNum, "13700000021");
  EXPECT_EQ(s2->passWordNum, "abcdef");
  // The preset fills the province field once the list is there.
  ASSERT_TRUE(runUntil([&] { return s2->areaText->text() == "广东省"; }, 15));
  EXPECT_EQ(CLLocationManager::updatingManagers(), 0);

  for (const char* name : {"\xF0\x9F\x98\x80", "a\xC2\xA9" "b"}) {  // U+1F600, U+00A9
    ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), name));
    ASSERT_TRUE(driver.tap(UILocator::text("提交")));
    EXPECT_TRUE(waitForToast("请输入正确的用户名")) << name;
  }
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), ""));
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(waitForToast("请输入用户名"));
  EXPECT_TRUE(sentTo("/Account/Register").empty());

  // The list folds out; a row chosen replaces the preset.
  ASSERT_TRUE(driver.tap(UILocator::label("选择地区")));
  EXPECT_EQ(s2->areaTable->height(), 200);
  ASSERT_TRUE(driver.tap(UILocator::text("江苏省")));
  EXPECT_EQ(s2->areaText->text(), "江苏省");
  EXPECT_EQ(s2->RegionId, "320000");
  EXPECT_LT(s2->areaTable->height(), 1);

  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), "小红red"));
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_LoginController>() != nullptr; }, 15));
  EXPECT_TRUE(waitForToast("注册成功"));
  auto sent = sentTo("/Account/Register");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(multipartField(sent[0].body, "RegionCode"), "320000");
  EXPECT_EQ(multipartField(sent[0].body, "Mobile"), "13700000021");
  EXPECT_NE(multipartField(sent[0].body, "Password"), "abcdef");  // enciphered
  // Registration stores nothing on the device.
  EXPECT_TRUE(defaults("KpuserInfo").is_null());

  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13700000021"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "小红red"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "abcdef"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  EXPECT_EQ(defaults("KpuserInfo")["RegionName"], "江苏省");
}

// A registration whose reply was lost after the server made the account (every resend's reply
// lost too): the repeat goes under the same key, so the server answers it as it did the first
// time, once. Without such an attempt a refusal of a registered number stays a refusal.
TEST_F(RegistrationTest, ARegistrationWhoseReplyWasLostReturnsToTheLogIn) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000031", "abcdef"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), "小青"));
  proxy.drop("/Account/Register");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(waitForToast("注册失败"));
  EXPECT_TRUE(step2());
  proxy.forward("/Account/Register");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_LoginController>() != nullptr; }, 15));
  EXPECT_TRUE(waitForToast("注册成功"));
  std::set<std::string> keys;
  for (const auto& key : proxy.headerSent("/Account/Register", "Idempotency-Key")) keys.insert(key);
  EXPECT_EQ(keys.size(), 1u);

  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000032", "abcdef"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), "小紫"));
  // Another device has taken the number meanwhile.
  StudyApi(*server).sql("UPDATE users SET mobile = '13700000032' WHERE id = 1004");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(waitForToast("该手机号已注册"));
  EXPECT_TRUE(step2());

  // The account made by the lost attempt logs in.
  rootNav()->popToViewController(login, false);
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.fill(UILocator::placeholder("手机号"), "13700000031"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("用户名"), "小青"));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("密码"), "abcdef"));
  ASSERT_TRUE(driver.tap(UILocator::text("登录")));
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
}

// The province list opened while the name is being typed shows whole: the keyboard goes first,
// on both phone sizes; and a field edited again folds the list.
TEST_F(RegistrationTest, TheProvinceListNeverOpensBehindTheKeyboard) {
  int n = 0;
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    restartOn(size);
    ASSERT_NO_FATAL_FAILURE(throughStep1("1370000004" + std::to_string(n++), "abcdef"));
    ASSERT_TRUE(runUntil([this] { return provincesLoaded(); }, 15));
    auto s2 = step2();
    ASSERT_TRUE(driver.tap(s2->nameText));
    advance(0.6);
    ASSERT_TRUE(UIKeyboard::shared()->isVisible());
    ASSERT_TRUE(driver.tap(UILocator::label("选择地区")));
    advance(0.6);
    const CGRect list = s2->areaTable->convertRectToView(s2->areaTable->bounds(), nullptr);
    EXPECT_EQ(list.size.height, 200);
    EXPECT_LE(CGRectGetMaxY(list), size.height);
    if (UIKeyboard::shared()->isVisible()) {
      EXPECT_LE(CGRectGetMaxY(list), UIKeyboard::shared()->frameInWindow().origin.y);
    }
    shot("register-provinces-" + std::to_string(static_cast<int>(size.width)));
    ASSERT_TRUE(driver.tap(UILocator::text("江苏省")));
    advance(0.6);
    EXPECT_EQ(s2->areaText->text(), "江苏省");

    ASSERT_TRUE(driver.tap(UILocator::label("选择地区")));
    advance(0.6);
    ASSERT_TRUE(driver.tap(s2->nameText));
    advance(0.6);
    EXPECT_LT(s2->areaTable->height(), 1);
  }
}

// Needs text fields that keep a hidden right view hidden when they lay themselves out.
TEST_F(RegistrationTest, TheScanButtonFollowsIsShowReferrer) {
  ASSERT_TRUE(waitForDefault("IsShowReferrer"));  // the start-up's own answer is in
  for (const auto& [value, shown] : {std::pair{"0", true}, std::pair{"1", false}}) {
    SCOPED_TRACE(value);
    NSUserDefaults::standardUserDefaults().setObject(value, "IsShowReferrer");
    auto screen = std::make_shared<Kp_RegistController2>();
    rootNav()->pushViewController(screen, false);
    NSRunLoop::main().runUntilIdle();
    ASSERT_TRUE(driver.fill(UILocator::placeholder("推荐人编号"), "KP2001"));  // the field lays itself out
    hideKeyboard();
    EXPECT_EQ(driver.find(UILocator::label("扫描二维码")) != nullptr, shown);
    if (!shown) { EXPECT_FALSE(driver.tap(UILocator::label("扫描二维码"))); }
    rootNav()->popToRootViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

// The referrer field's text ends before its scan button, and the placeholder shows whole
// there (in a smaller font where it must), on both phone sizes.
TEST_F(RegistrationTest, TheReferrerPlaceholderShowsWholeBeforeTheScanButton) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    restartOn(size);
    NSUserDefaults::standardUserDefaults().setObject("0", "IsShowReferrer");
    auto screen = std::make_shared<Kp_RegistController2>();
    rootNav()->pushViewController(screen, false);
    NSRunLoop::main().runUntilIdle();
    auto field = screen->recommendedText;
    field->layoutIfNeeded();
    ASSERT_TRUE(driver.isVisible(screen->scanButton));
    const CGRect text = field->textRectForBounds(field->bounds());
    EXPECT_LE(CGRectGetMaxX(text), screen->scanButton->frame().origin.x);
    // The placeholder as the field draws it: its own font, or else the field's.
    auto font = field->attributedPlaceholder ? field->attributedPlaceholder->attributesAtIndex(0).font : nullptr;
    if (!font) font = field->font() ? field->font() : UIFont::systemFontOfSize(17);
    const std::string placeholder = field->attributedPlaceholder ? field->attributedPlaceholder->string() : field->placeholder();
    EXPECT_EQ(placeholder, "  推荐人编号或扫描二维码(可选)");
    EXPECT_LE(TextLayout::measure(placeholder, font, 0, 1).width, text.size.width);
    EXPECT_GE(font->pointSize(), 12);
    shot("referrer-" + std::to_string(static_cast<int>(size.width)));
  }
}

TEST_F(RegistrationTest, ALateLocationAnswerNeverReplacesAChosenProvince) {
  CLLocationManager::setLocation(CLLocation{{23.13, 113.26}});
  CLPlacemark guangdong;
  guangdong.administrativeArea = "广东省";
  CLGeocoder::setAnswer({guangdong}, "", 5);
  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000022", "abcdef"));
  auto s2 = step2();
  ASSERT_TRUE(runUntil([&] { return CLGeocoder::requestCount() == 1; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::label("选择地区")));
  ASSERT_TRUE(driver.tap(UILocator::text("湖北省")));
  advance(6);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(s2->areaText->text(), "湖北省");
  EXPECT_EQ(s2->RegionId, "420000");
}

TEST_F(RegistrationTest, APresetThatNoProvinceHoldsSendsNoRegion) {
  CLLocationManager::setLocation(CLLocation{{23.13, 113.26}});
  CLPlacemark longer;
  longer.administrativeArea = "广东省份";  // spelled longer than the list's name
  CLGeocoder::setAnswer({longer});
  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000023", "abcdef"));
  auto s2 = step2();
  ASSERT_TRUE(runUntil([&] { return s2->areaText->text() == "广东省份"; }, 15));
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入姓名(必填)"), "小刚"));
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(runUntil([this] { return sentTo("/Account/Register").size() == 1; }, 15));
  EXPECT_EQ(multipartField(sentTo("/Account/Register")[0].body, "RegionCode"), "");
  EXPECT_TRUE(waitForToast("注册成功"));
}

TEST_F(RegistrationTest, LocationOffOrRefusedLeavesTheProvinceEmpty) {
  CLLocationManager::setLocation(CLLocation{{23.13, 113.26}});
  CLLocationManager::setPermissionAnswer(CLAuthorizationStatus::Denied);
  ASSERT_NO_FATAL_FAILURE(throughStep1("13700000024", "abcdef"));
  ASSERT_TRUE(runUntil([this] { return provincesLoaded(); }, 15));
  advance(1);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(step2()->areaText->text(), "");
  EXPECT_EQ(CLGeocoder::requestCount(), 0);
}

TEST(EmojiCheck, ComposedCharactersByTheRules) {
  const struct {
    const char* text;
    bool emoji;
  } cases[] = {
      {"", false},
      {"小明abc", false},
      {"\xF0\x9F\x98\x80", true},              // U+1F600
      {"\xC2\xA9", true},                      // U+00A9
      {"\xE2\x84\xA2", true},                  // U+2122, in 0x2100...0x27FF
      {"\xF0\x9F\x9A\x80", true},              // U+1F680
      {"\xF0\x9F\xA4\x96", false},             // U+1F916, above 0x1F77F
      {"1\xE2\x83\xA3", true},                 // 1 + keycap
      {"1\xEF\xB8\x8F\xE2\x83\xA3", false},    // 1 + variation selector + keycap: keycap not second
      {"\xE3\x80\xBD", true},                  // U+303D
      {"\xE2\xAD\x90", true},                  // U+2B50
  };
  for (const auto& c : cases) EXPECT_EQ(Kp_RegistController2::stringContainsEmoji(c.text), c.emoji) << c.text;
}

TEST(KeyboardLift, FiguresOnA320By480Screen) {
  // (field y + 70) - (480 - 216), whole points, only when 1 or more.
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(120, 480), 0);
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(185, 480), 0);
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(194.5, 480), 0);
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(195, 480), 1);
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(250, 480), 56);
  EXPECT_EQ(Kp_AccountFormController::keyboardLift(250, 667), 0);
}

TEST_F(RegistrationTest, PasswordFieldLiftsTheFormOnASmallScreen) {
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  openStep1();
  auto s1 = topAs<Kp_RegistController>();
  ASSERT_EQ(s1->passWordText->y(), 250);
  ASSERT_TRUE(driver.tap(s1->passWordText));
  NSRunLoop::main().runUntilIdle();
  // Past the field's own lift of 56 and the 106 "下一步" needs to show above the keyboard, on
  // until the mobile field that lift would cut at the top has left it whole.
  EXPECT_EQ(s1->view()->y(), -165);
  EXPECT_EQ(UIView::lastAnimationName(), "ResizeForKeyboard");
  EXPECT_EQ(UIView::lastAnimationDuration(), 0.5);
  hideKeyboard();
  ASSERT_TRUE(driver.tap(s1->phoneText));  // the mobile field does not lift
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(s1->view()->y(), 0);
}

// While a field of step 1 is being edited, "下一步" shows whole above the keyboard with it, on
// both phone sizes: the form is lifted as far as that needs ("ResizeForKeyboard", 0.5 s), and a
// tap on "下一步" reaches it with the keyboard up.
TEST_F(RegistrationTest, NextShowsAboveTheKeyboardWithEveryField) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    restartOn(size);
    openStep1();
    auto s1 = topAs<Kp_RegistController>();
    ASSERT_TRUE(s1);
    for (const auto& field : {s1->phoneText, s1->verifyText, s1->passWordText}) {
      SCOPED_TRACE(field->placeholder());
      ASSERT_TRUE(driver.tap(field));
      advance(0.6);
      EXPECT_TRUE(wholeAboveKeyboard(field));
      // The mobile field of the smallest screen is 6 points too far from the button for both
      // to show below the status bar: there the form scrolls the button up (FormReachTest).
      if (field != s1->phoneText || size.height > 480) {
        EXPECT_TRUE(wholeAboveKeyboard(s1->nextBtn));
      }
    }
    EXPECT_EQ(UIView::lastAnimationName(), "ResizeForKeyboard");
    EXPECT_EQ(UIView::lastAnimationDuration(), 0.5);
    shot("register-keyboard-" + std::to_string(static_cast<int>(size.width)));
    ASSERT_TRUE(driver.type("123"));
    ASSERT_TRUE(driver.tap(UILocator::text("下一步")));
    EXPECT_TRUE(waitForToast("请输入手机号"));
  }
}

}  // namespace
