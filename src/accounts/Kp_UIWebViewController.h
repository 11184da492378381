#pragma once
// A web page of the server in a web view, with a back button: the page at `url` is loaded every
// time the screen comes on screen.
#include <memory>
#include <string>

#include "uikit/UIViewController.h"

class AVAudioPlayer;
class UIButton;
class UIWebView;

class Kp_UIWebViewController : public UIViewController {
 public:
  // initWithNibName:bundle: — the nib holds the view and its web view.
  static std::shared_ptr<Kp_UIWebViewController> initWithNibName(const std::string& nibName);
  OBJECT_CLASS(Kp_UIWebViewController)

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

  void initNavigationBar();
  void goBack(const std::shared_ptr<UIButton>& sender);

  std::shared_ptr<AVAudioPlayer> player;
  std::string url;
  std::shared_ptr<UIWebView> webview;

  // Registers the nib "Kp_UIWebViewController" (done on first use).
  static void registerNib();

 private:
  std::string nibName_;
};
