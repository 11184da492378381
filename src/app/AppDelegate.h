#pragma once
// The application delegate: start-up (token, window, start-up switch, root screen from the
// stored log-in, sharing SDK, music switch) and the window that later screens give new roots.
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "uikit/UIApplication.h"

class UIViewController;
class Kp_SliderMainController;

class AppDelegate : public UIApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // The shared application's delegate; null when the application has another one (or none).
  static std::shared_ptr<AppDelegate> APP();

  bool application_didFinishLaunchingWithOptions(UIApplication& app, const Value& options) override;
  // URL handlers: accepted, nothing more.
  bool application_openURL(UIApplication& app, const std::string& url, const std::string& source) override;
  bool application_handleOpenURL(UIApplication& app, const std::string& url);
  void applicationDidEnterBackground(UIApplication& app) override { (void)app; }
  void applicationWillEnterForeground(UIApplication& app) override { (void)app; }
  void applicationWillTerminate(UIApplication& app) override { (void)app; }

  // Which tab set the main tab screen builds: true the study set, false the textbook set.
  bool hasNoData = false;

  // The side-menu shell at the bottom of the window's root navigation controller; null when the
  // window shows no shell (before log-in, after log-out). Callers do nothing then.
  std::shared_ptr<Kp_SliderMainController> sliderMainController() const;

  // The root screen the stored log-in state asks for (a navigation controller).
  static std::shared_ptr<UIViewController> rootControllerForStoredLogin();
  // A new app navigation controller with a new shell as its root, interactive pop enabled.
  static std::shared_ptr<UIViewController> makeShellRoot();
  // Makes `root` the window's root controller (without animation).
  void setRootViewController(std::shared_ptr<UIViewController> root);

  // The reply of "/App/Init": stores or removes IsShowReferrer.
  static void handleInitReply(const Value& reply);
  // The sharing SDK with the running edition's credentials.
  static void registerSharingSDK();
};
