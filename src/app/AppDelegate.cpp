#include "app/AppDelegate.h"

#include "app/KpNavigationController.h"
#include "app/Kp_SliderMainController.h"
#include "errorbook/KpErrorBookScreens.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "network/KpNetwork.h"
#include "network/KpAccessToken.h"
#include "sdk/SharingSDK.h"
#include "MyClass/KpClassScreens.h"
#include "study/KpStudyScreens.h"
#include "accounts/KpAccountScreens.h"
#include "support/KpScreenSlots.h"
#include "support/KpShell.h"
#include "training/KpTrainingScreens.h"
#include "video/KpVideoScreens.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "network/KpReply.h"

std::shared_ptr<AppDelegate> AppDelegate::APP() {
  return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication().delegate());
}

namespace {

// The shell as the features reach it: the running application's delegate and the side-menu shell
// its window shows.
class AppShell : public KpShell {
 public:
  void showShell() override {
    if (auto app = AppDelegate::APP()) app->setRootViewController(AppDelegate::makeShellRoot());
  }
  void showStudyTabs() override {
    if (auto shell = slider()) shell->addMainViewController();
  }
  void showTextbookTabs() override {
    if (auto shell = slider()) shell->addMainViewForHasNoData();
  }

 private:
  static std::shared_ptr<Kp_SliderMainController> slider() {
    auto app = AppDelegate::APP();
    return app ? app->sliderMainController() : nullptr;
  }
};

}  // namespace

bool AppDelegate::application_didFinishLaunchingWithOptions(UIApplication& app, const Value& options) {
  (void)app, (void)options;
  auto& defaults = NSUserDefaults::standardUserDefaults();
  KpShell::setShared(std::make_shared<AppShell>());
  // Every feature folder's registry: its screens by class name, its nibs and scenes.
  KpAccountScreens::registerAll();
  KpStudyScreens::registerAll();
  KpTrainingScreens::registerAll();
  KpErrorBookScreens::registerAll();
  KpClassScreens::registerAll();
  KpVideoScreens::registerAll();

  // 1. The access token, when none is stored; the web API's requests sent meanwhile wait for it.
  if (defaults.objectForKey("token").is_null()) KpAccessToken::request();
  // 2. The edition is read from the bundle identifier where it is needed.
  const std::string bundleIdentifier = NSBundle::mainBundle().bundleIdentifier();
  (void)bundleIdentifier;

  // 3. The window.
  window = UIWindow::create(UIScreen::mainScreen().bounds());

  // 4. The start-up switch; its reply comes after the root screen is in place. It is the app's, not
  // a user's: a log-in before it lands (the stored log-in at start) must not drop it, so it keeps
  // no request owner.
  KpNetwork::GETWithURL("/App/Init", Value::object(), [](const Value& reply) { handleInitReply(reply); });

  // 5. The root screen from the stored log-in.
  window->setRootViewController(rootControllerForStoredLogin());
  // 6.
  window->makeKeyAndVisible();
  // 7.
  registerSharingSDK();
  // 8. Background music is off at every start.
  defaults.setObject("0", "switchs");
  return true;
}

bool AppDelegate::application_openURL(UIApplication& app, const std::string& url, const std::string& source) {
  (void)app, (void)url, (void)source;
  return true;
}

bool AppDelegate::application_handleOpenURL(UIApplication& app, const std::string& url) {
  (void)app, (void)url;
  return true;
}

std::shared_ptr<UIViewController> AppDelegate::rootControllerForStoredLogin() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  const Value userInfo = defaults.objectForKey("KpuserInfo");
  if (!userInfo.is_null()) {
    if (stringValue(defaults.objectForKey("ISOAuthLogin")) == "1") return makeShellRoot();
    if (!defaults.objectForKey("KploginInfo").is_null()) {
      return UINavigationController::initWithRootViewController(KpScreenSlots::make("Kp_LoginController"));
    }
  }
  return UINavigationController::initWithRootViewController(KpScreenSlots::make("Kp_identitySelectController"));
}

std::shared_ptr<UIViewController> AppDelegate::makeShellRoot() {
  auto nav = std::make_shared<KpNavigationController>(std::make_shared<Kp_SliderMainController>());
  nav->interactivePopGestureRecognizer()->setEnabled(true);
  return nav;
}

void AppDelegate::setRootViewController(std::shared_ptr<UIViewController> root) {
  if (!window) return;
  window->setRootViewController(std::move(root));
}

std::shared_ptr<Kp_SliderMainController> AppDelegate::sliderMainController() const {
  if (!window) return nullptr;
  auto nav = std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
  if (!nav || nav->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<Kp_SliderMainController>(nav->viewControllers().front());
}

void AppDelegate::handleInitReply(const Value& reply) {
  if (!KpReply::succeeded(reply)) return;
  const Value& data = valueFor(reply, "data");
  const std::string text = describe(valueFor(data, "IsShowReferrer"));
  auto& defaults = NSUserDefaults::standardUserDefaults();
  if (text == "0" || text == "1") {
    defaults.setObject(text, "IsShowReferrer");
  } else {
    defaults.removeObjectForKey("IsShowReferrer");
  }
}

void AppDelegate::registerSharingSDK() {
  auto& settings = Settings::shared();
  SharingSDK::registerActivePlatforms(
      settings.string("sharing.appKey"), {SocialPlatformTypeWechat, SocialPlatformTypeQQ},
      [](int platformType) {
        if (platformType == SocialPlatformTypeQQ) {
          SharingSDK::connectQQ();
        } else if (platformType == SocialPlatformTypeWechat) {
          SharingSDK::connectWeChat();
        }
      },
      [](int platformType, SocialPlatformSettings& appInfo) {
        const std::string edition = KpNetwork::isPrimarySchoolEdition() ? "sharing.primary." : "sharing.middle.";
        auto& s = Settings::shared();
        if (platformType == SocialPlatformTypeQQ) {
          appInfo.setupQQByAppId(s.string(edition + "qqAppId"), s.string(edition + "qqAppKey"), SocialQQAuthType::Both);
        } else if (platformType == SocialPlatformTypeWechat) {
          appInfo.setupWeChatByAppId(s.string(edition + "wechatAppId"), s.string(edition + "wechatAppSecret"));
        }
      });
}
