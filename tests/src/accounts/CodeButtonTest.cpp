// The verification-code buttons of registration, password reset and binding: the request each
// sends, the count-down in virtual time, and a refused request.
#include <algorithm>
#include <cmath>

#include "AccountsFixture.h"
#include "accounts/Kp_AccountFormController.h"
#include "accounts/Kp_BindViewController.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/UIButton_CountDown.h"
#include "foundation/NSRunLoop.h"
#include "sdk/SharingSDK.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

namespace {

// The contrast ratio of two colours (1 to 21) by their relative luminance.
double contrast(const UIColor& a, const UIColor& b) {
  // Turns an sRGB channel value between 0 and 1 into linear light, using the 0.03928 cut-off and
  // 2.4 power of the WCAG relative-luminance formula.
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  auto luminance = [&](const UIColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = luminance(a), lb = luminance(b);
  // Lighter over darker, each plus 0.05: white against black gives (1 + 0.05) / (0 + 0.05) = 21,
  // and a colour against itself gives 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class Screen { Register, Reset, Bind };

// One button under test: its screen, voice or text, the Type it must send, the number typed, and
// the title it must show once the count ends, which is empty for text buttons.
struct CodeCase {
  Screen screen;
  bool voice;
  const char* type;
  const char* mobile;
  const char* endTitle;
};

class CodeButtonTest : public AccountsTest {
 protected:
  // A failed ASSERT here ends only open(), not the calling test.
  void open(Screen screen) {
    switch (screen) {
      case Screen::Register:
        ASSERT_TRUE(driver.tap(UILocator::text("注册")));
        break;
      case Screen::Reset:
        ASSERT_TRUE(driver.tap(UILocator::text("忘记密码?")));
        break;
      case Screen::Bind:
        // The bind screen is reached through a WeChat log-in of an account set in the sharing SDK,
        // waiting up to 20 for that screen to come on top.
        SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "wx123456");
        login->weChatBtnClick();
        ASSERT_TRUE(runUntil([this] { return topAs<Kp_BindViewController>() != nullptr; }, 20));
        break;
    }
    NSRunLoop::main().runUntilIdle();
  }
  // The voice button is found by its title and the text button by its accessibility label, since
  // the text button ends its count with an empty title.
  std::shared_ptr<KpZ_Button> codeButton(bool voice) {
    return std::dynamic_pointer_cast<KpZ_Button>(
        driver.find(voice ? UILocator::text("获取语音验证码") : UILocator::label("获取短信验证码")));
  }
  // Returns the URL-decoded value of one query parameter of a recorded request, or an empty string
  // when there is no query or no such name.
  static std::string query(const SentRequest& r, const std::string& name) {
    const auto q = r.url.find('?');
    if (q == std::string::npos) return {};
    const std::string wanted = name + "=";
    std::size_t pos = q + 1;
    while (pos < r.url.size()) {
      auto end = r.url.find('&', pos);
      if (end == std::string::npos) end = r.url.size();
      // Matching only at the start of a segment keeps Type from matching inside bType: for
      // ?Mobile=1&Type=7&bType=SMSVoice, asking for Type gives 7.
      if (r.url.compare(pos, wanted.size(), wanted) == 0) {
        // The true argument makes a plus sign decode as a space.
        return httplib::detail::decode_url(r.url.substr(pos + wanted.size(), end - pos - wanted.size()), true);
      }
      // Steps past the ampersand; after the last parameter pos passes the end and the loop stops.
      pos = end + 1;
    }
    return {};
  }
};

class CodeButtonCountDown : public CodeButtonTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeButtonCountDown, SendsItsTypeAndCountsDown) {
  const CodeCase c = GetParam();
  open(c.screen);
  // The registration screen's number field has a different placeholder from the reset and bind
  // screens.
  const char* mobileField = c.screen == Screen::Register ? "  请输入您的手机号码" : "  请输入手机号";
  ASSERT_TRUE(driver.fill(UILocator::placeholder(mobileField), c.mobile));
  hideKeyboard();
  auto button = codeButton(c.voice);
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tap(button));
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "60s"; }, 15));
  auto sent = sentTo("/SMS/Send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(query(sent[0], "Type"), c.type);
  // Every button, voice or text, sends bType=SMSVoice.
  EXPECT_EQ(query(sent[0], "bType"), "SMSVoice");
  EXPECT_EQ(query(sent[0], "Mobile"), c.mobile);
  EXPECT_FALSE(lastCode(c.mobile).empty());
  EXPECT_FALSE(button->isUserInteractionEnabled());
  // The voice button keeps "button2" while counting; the text button loses its picture.
  auto background = button->backgroundImageForState(UIControlStateNormal);
  if (c.voice) {
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name(), "button2");
  } else {
    EXPECT_FALSE(background);
    // The count shows on the white code field.
    auto colour = button->currentTitleColor();
    ASSERT_TRUE(colour);
    // The count must reach at least 4.5 to 1 against white.
    EXPECT_GE(contrast(*colour, *UIColor::whiteColor()), 4.5);
  }
  // Each virtual second steps the title down by one, 59s through 01s, in the two-digit form
  // countText gives.
  for (int left = 59; left >= 1; --left) {
    advance(1);
    const std::string want = UIButton_CountDown::countText(left, "s");
    ASSERT_TRUE(runUntil([&] { return button->currentTitle() == want; }, 10)) << want;
  }
  // Still disabled at 01s; one more second ends the count.
  EXPECT_FALSE(button->isUserInteractionEnabled());
  advance(1);
  ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }, 10));
  EXPECT_EQ(button->currentTitle(), c.endTitle);
  background = button->backgroundImageForState(UIControlStateNormal);
  ASSERT_TRUE(background);
  // The text button gets its feiji2 picture back, while the voice button still shows button2.
  EXPECT_EQ(background->name(), c.voice ? "button2" : "feiji2");
}

// Both reset cases use the registered 13800000001, since type 3 is refused for unregistered
// numbers; each case has its own Type, so names such as Type11 never clash.
INSTANTIATE_TEST_SUITE_P(EveryButton, CodeButtonCountDown,
                         ::testing::Values(CodeCase{Screen::Register, false, "1", "13700000001", ""},
                                           CodeCase{Screen::Register, true, "7", "13700000002", "重新获取"},
                                           CodeCase{Screen::Reset, false, "3", "13800000001", ""},
                                           CodeCase{Screen::Reset, true, "9", "13800000001", "重新获取"},
                                           CodeCase{Screen::Bind, false, "5", "13700000005", ""},
                                           CodeCase{Screen::Bind, true, "11", "13700000006", "重新获取"}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                           return "Type" + std::string(info.param.type);
                         });

TEST_F(CodeButtonTest, RefusedRequestShowsTheMessageAndLeavesTheButton) {
  open(Screen::Register);
  // A registered number is refused by the server.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的手机号码"), "13800000001"));
  hideKeyboard();
  auto button = codeButton(true);
  ASSERT_TRUE(button);
  ASSERT_TRUE(driver.tap(button));
  // The refusal shows as a toast; the button keeps its resting title and stays enabled, and no
  // count starts even two virtual seconds later.
  ASSERT_TRUE(waitForToast("该手机号已注册"));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(button->currentTitle(), "获取语音验证码");
  EXPECT_TRUE(button->isUserInteractionEnabled());
  advance(2);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(button->currentTitle(), "获取语音验证码");
}

TEST_F(CodeButtonTest, RegistrationChecksTheNumberBeforeSending) {
  open(Screen::Register);
  // Ten digits: the registration screen refuses the number itself, so no /SMS/Send request is
  // recorded.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入您的手机号码"), "1370000000"));
  ASSERT_TRUE(driver.tap(codeButton(false)));
  EXPECT_TRUE(waitForToast("请输入正确的手机号"));
  EXPECT_TRUE(sentTo("/SMS/Send").empty());
}

TEST_F(CodeButtonTest, ResetSendsWhateverTheFieldHolds) {
  open(Screen::Reset);
  // The reset screen sends even with the field left empty, and the empty Mobile reaches the
  // server.
  ASSERT_TRUE(driver.tap(codeButton(false)));
  ASSERT_TRUE(runUntil([&] { return sentTo("/SMS/Send").size() == 1; }, 15));
  EXPECT_EQ(query(sentTo("/SMS/Send")[0], "Mobile"), "");
  // The server refuses the empty number; the button stays as it was.
  EXPECT_TRUE(waitForToast("手机号码格式不正确"));
}

// countText takes the count modulo 61 and pads it to two digits: 61 gives 00, and 75 gives 75 - 61
// = 14.
TEST(CountDownText, ModuloSixtyOneWithTwoDigits) {
  EXPECT_EQ(UIButton_CountDown::countText(60, "s"), "60s");
  EXPECT_EQ(UIButton_CountDown::countText(5, "s"), "05s");
  EXPECT_EQ(UIButton_CountDown::countText(61, "s"), "00s");
  EXPECT_EQ(UIButton_CountDown::countText(75, "秒"), "14秒");
}

}  // namespace

namespace {

TEST_F(CodeButtonTest, TheCountOutlivesItsScreen) {
  open(Screen::Reset);
  ASSERT_TRUE(driver.fill(UILocator::placeholder("  请输入手机号"), "13800000001"));
  hideKeyboard();
  // Weak, so its expiry shows the screen was freed after going back.
  std::weak_ptr<UIViewController> screen = topScreen();
  auto button = codeButton(false);
  ASSERT_TRUE(driver.tap(button));
  ASSERT_TRUE(runUntil([&] { return button->currentTitle() == "60s"; }, 15));
  ASSERT_TRUE(waitForToast("验证码已发送"));
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  NSRunLoop::main().runUntilIdle();
  // Only the count holds the button now.
  std::weak_ptr<KpZ_Button> weakButton = button;
  // Drops the test's own reference, so only the running count keeps the button alive from here on.
  button.reset();
  EXPECT_TRUE(screen.expired());
  ASSERT_FALSE(weakButton.expired());
  // Runs past the whole 60-second count, after which the button is expected to be released.
  advance(61);
  ASSERT_TRUE(runUntil([&] { return weakButton.expired(); }, 15));
}

}  // namespace
