// The QQ / WeChat log-in road behind the hidden buttons: the sharing SDK stand-in signs the
// platform user in at the demo server, whose "/Account/OAuthLogin" accepts the identity only
// with the credential it issued for it.
#include "AppFixture.h"
#include "accounts/Kp_BindViewController.h"
#include "accounts/Kp_LoginController.h"
#include "app/AppDelegate.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "sdk/SharingSDK.h"
#include "uikit/UIButton.h"

// Each test starts at the log-in screen: the app is launched, the stored token is awaited, and the
// pupil choice is tapped before the top screen is taken as the log-in controller.
class OAuthLoginTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    launch();
    ASSERT_TRUE(waitForDefault("token"));
    ASSERT_TRUE(driver.tap(UILocator::label("学生")));
    login = topAs<Kp_LoginController>();
    ASSERT_TRUE(login);
  }
  // The platform user as the SDK reports it (signing in at the platform).
  std::optional<SocialUser> platformUser(int platform) {
    // The user is kept only on a success that brings a user. Any reply ends the wait, and a reply
    // that never comes within the limit leaves the result empty.
    std::optional<SocialUser> user;
    bool done = false;
    SharingSDK::getUserInfo(platform, [&](SocialResponseState s, const SocialUser* u, const std::string&) {
      if (s == SocialResponseState::Success && u) user = *u;
      done = true;
    });
    runUntil([&] { return done; }, 15);
    return user;
  }
  // Posts straight to the server, past the screens. The openType follows the openid's prefix, so
  // "qq-xiaoming-1001" goes as QQ and any other openid as WeChat. A failed request leaves the
  // reply a default Value.
  Value oauthLogin(const std::string& openid, const std::string& openToken) {
    Value reply;
    bool done = false;
    KpNetwork::POSTWithURL(
        "/Account/OAuthLogin",
        {{"openid", openid}, {"NickName", "x"}, {"Avatar", ""}, {"openType", openid.rfind("qq", 0) == 0 ? "QQ" : "WeChat"},
         {"UserType", "Student-"}, {"openToken", openToken}},
        [&](const Value& r) { reply = r, done = true; }, [&](const Value&, const std::string&) { done = true; });
    runUntil([&] { return done; }, 15);
    return reply;
  }
  std::shared_ptr<Kp_LoginController> login;
};

// With both buttons hidden, the tests below call the click handlers directly.
TEST_F(OAuthLoginTest, TheButtonsAreHidden) {
  EXPECT_TRUE(login->qqButton->isHidden());
  EXPECT_TRUE(login->weChatButton->isHidden());
}

TEST_F(OAuthLoginTest, BoundQQAccountLogsInAndTheNextStartOpensTheShellAtOnce) {
  const Value recordBefore = defaults("KploginInfo");
  SharingSDK::setAccount(SocialPlatformTypeQQ, "qq-xiaoming-1001", "qq123456");
  login->qqBtnClick();
  // The platform sign-in and the server log-in run on the loop, so the shell is awaited rather
  // than checked at once.
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  EXPECT_EQ(defaults("KpuserInfo")["UserId"], "1001");
  EXPECT_EQ(defaults("ISOAuthLogin"), "1");
  EXPECT_EQ(defaults("KploginInfo"), recordBefore);  // the password log-in record is not touched
  auto sent = sentTo("/Account/OAuthLogin");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find("openToken"), std::string::npos);

  // After the restart the shell is there with no password log-in sent, so the OAuth state stored
  // above is enough to open it.
  restart();
  EXPECT_TRUE(shell());
  EXPECT_TRUE(sentTo("/Account/Login").empty());
}

TEST_F(OAuthLoginTest, UnboundWeChatAccountOpensTheBindingAndStoresNothing) {
  SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "wx123456");
  login->weChatBtnClick();
  // The progress HUD is checked straight after the click, before the loop runs.
  EXPECT_TRUE(ProgressHUD::HUDForView(login->view()));
  ASSERT_TRUE(runUntil([this] { return topAs<Kp_BindViewController>() != nullptr; }, 20));
  // Drains the loop's pending work before the bind screen's fields are read.
  NSRunLoop::main().runUntilIdle();
  auto bind = topAs<Kp_BindViewController>();
  EXPECT_EQ(bind->nickName, "微信新同学");
  EXPECT_EQ(bind->data["NickName"], "微信新同学");
  EXPECT_TRUE(defaults("KpuserInfo").is_null());
  EXPECT_TRUE(defaults("ISOAuthLogin").is_null());
  EXPECT_FALSE(shell());
}

TEST_F(OAuthLoginTest, APlatformThatRefusesTheSignInLeavesEverythingAsItWas) {
  SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "not-the-password");
  login->weChatBtnClick();
  // The wait ends when the HUD is gone or hidden, as either marks the refused sign-in as handled.
  ASSERT_TRUE(runUntil([this] { return !ProgressHUD::HUDForView(login->view()) ||
                                       !ProgressHUD::HUDForView(login->view())->isShown(); }, 20));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(sentTo("/Account/OAuthLogin").empty());
  EXPECT_TRUE(defaults("KpuserInfo").is_null());
}

TEST_F(OAuthLoginTest, AnIdentityIsAcceptedOnlyWithItsOwnUnusedCredential) {
  SharingSDK::setAccount(SocialPlatformTypeWechat, "wx-newpupil-01", "wx123456");
  SharingSDK::setAccount(SocialPlatformTypeQQ, "qq-xiaoming-1001", "qq123456");
  auto wx = platformUser(SocialPlatformTypeWechat);
  auto qq = platformUser(SocialPlatformTypeQQ);
  ASSERT_TRUE(wx && qq);

  // Another identity's credential, a made-up one, and none at all.
  for (const std::string& token : {wx->credential.token, std::string(32, 'a'), std::string()}) {
    // A credential issued to the WeChat identity, 32 made-up characters and an empty string are
    // all refused for the QQ identity.
    const Value reply = oauthLogin("qq-xiaoming-1001", token);
    EXPECT_EQ(intValue(reply["success"]), 0) << token;
  }
  // The QQ identity's own credential is accepted once; the same call right after is refused.
  EXPECT_EQ(intValue(oauthLogin("qq-xiaoming-1001", qq->credential.token)["success"]), 1);
  // A credential serves once.
  EXPECT_EQ(intValue(oauthLogin("qq-xiaoming-1001", qq->credential.token)["success"]), 0);
}
