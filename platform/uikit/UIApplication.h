#pragma once
// The application: its delegate, its windows (in creation order) and the key window, status bar
// state, and URL opening through registered handlers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "uikit/UIResponder.h"
#include "uikit/UIViewController.h"

class UIWindow;
class UIApplication;

class UIApplicationDelegate {
 public:
  virtual ~UIApplicationDelegate() = default;
  virtual bool application_didFinishLaunchingWithOptions(UIApplication& app, const Value& options) {
    (void)app, (void)options;
    return true;
  }
  virtual void applicationWillResignActive(UIApplication& app) { (void)app; }
  virtual void applicationDidEnterBackground(UIApplication& app) { (void)app; }
  virtual void applicationWillEnterForeground(UIApplication& app) { (void)app; }
  virtual void applicationDidBecomeActive(UIApplication& app) { (void)app; }
  virtual void applicationWillTerminate(UIApplication& app) { (void)app; }
  // openURL from another app (sharing SDK callbacks).
  virtual bool application_openURL(UIApplication& app, const std::string& url, const std::string& source) {
    (void)app, (void)url, (void)source;
    return false;
  }
  // The delegate's window (apps keep theirs here).
  std::shared_ptr<UIWindow> window;
};

class UIApplication : public UIResponder {
 public:
  static UIApplication& sharedApplication();
  OBJECT_CLASS(UIApplication)

  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UIApplicationDelegate> d) { delegate_ = std::move(d); }
  // Runs the delegate's didFinishLaunching.
  bool launch(const Value& options = nullptr);

  // Windows still alive, in creation order; the last one hosts toasts.
  std::vector<std::shared_ptr<UIWindow>> windows() const;
  std::shared_ptr<UIWindow> keyWindow() const { return key_.lock(); }
  std::shared_ptr<UIWindow> lastWindow() const;
  void registerWindow(const std::shared_ptr<UIWindow>& w);
  void unregisterWindow(const UIWindow* w);
  void setKeyWindow(const std::shared_ptr<UIWindow>& w) { key_ = w; }

  // First responder (one per app; held weakly).
  std::shared_ptr<UIResponder> firstResponder() const { return firstResponder_.lock(); }
  // Also tells the keyboard, which follows the first responder.
  void setFirstResponder(const std::shared_ptr<UIResponder>& r);

  // Status bar state.
  bool statusBarHidden = false;
  UIStatusBarStyle statusBarStyle = UIStatusBarStyle::Default;
  UIInterfaceOrientation statusBarOrientation = UIInterfaceOrientationPortrait;
  void setStatusBarHidden(bool hidden, int animation = 0) { (void)animation; statusBarHidden = hidden; }
  void setStatusBarStyle(UIStatusBarStyle s, bool animated = false) { (void)animated; statusBarStyle = s; }
  void setStatusBarOrientation(UIInterfaceOrientation o, bool animated = false) { (void)animated; statusBarOrientation = o; }
  bool networkActivityIndicatorVisible = false;
  bool idleTimerDisabled = false;
  int applicationIconBadgeNumber = 0;

  // URL opening: a handler per scheme ("tel", "http", "weixin"); unknown schemes fail.
  using URLHandler = std::function<bool(const std::string& url)>;
  void registerURLHandler(const std::string& scheme, URLHandler handler);
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  // Every URL asked to open, in order (tests read it).
  const std::vector<std::string>& openedURLs() const { return opened_; }

  // Back to a fresh application (between tests): no delegate, windows, handlers or state.
  void reset();

 private:
  UIApplication() = default;

 public:
  // The delegate (and the window it holds) goes before the window list it unregisters from.
  ~UIApplication() override;

 private:
  std::shared_ptr<UIApplicationDelegate> delegate_;
  std::vector<std::weak_ptr<UIWindow>> windows_;
  std::weak_ptr<UIWindow> key_;
  std::weak_ptr<UIResponder> firstResponder_;
  std::vector<std::pair<std::string, URLHandler>> handlers_;
  std::vector<std::string> opened_;
};
