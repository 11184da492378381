/*
 * Shows a server page in a web view below the bars. The nib registered here builds a white
 * full-screen view containing the web view and hands the web view to its owner as webview.
 * loadView takes that view, and viewDidLoad replaces the system back button with a custom one.
 */
#include "accounts/Kp_UIWebViewController.h"

#include "Lib/audio/KpScreenSound.h"
#include "media/AVAudioPlayer.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "web/UIWebView.h"

void Kp_UIWebViewController::registerNib() {
  if (UINib::hasNib("Kp_UIWebViewController")) return;
  UINib::registerNib("Kp_UIWebViewController", [](const std::shared_ptr<void>& owner) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = UIView::create(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    // The page starts below the status and navigation bars (64 points).
    auto web = UIWebView::create(CGRectMake(0, 64, screen.size.width, screen.size.height - 64));
    root->addSubview(web);
    if (auto vc = std::static_pointer_cast<Kp_UIWebViewController>(owner)) vc->webview = web;
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<Kp_UIWebViewController> Kp_UIWebViewController::initWithNibName(const std::string& nibName) {
  registerNib();
  auto vc = std::make_shared<Kp_UIWebViewController>();
  vc->nibName_ = nibName;
  return vc;
}

void Kp_UIWebViewController::loadView() {
  auto views = UINib::loadNibNamed(nibName_, std::static_pointer_cast<void>(self()));
  // Without nib views the default view is used and webview stays empty, so no page loads.
  if (views.empty()) {
    UIViewController::loadView();
    return;
  }
  setView(views.front());
}

void Kp_UIWebViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  initNavigationBar();
}

void Kp_UIWebViewController::initNavigationBar() {
  auto item = navigationItem();
  // The system back button is hidden in favour of the custom one set below.
  item->hidesBackButton = true;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &Kp_UIWebViewController::goBack, UIControlEventTouchUpInside);
  item->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void Kp_UIWebViewController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void Kp_UIWebViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_UIWebViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // The request is built from url at every appearance, so whatever url holds at that moment is
  // what loads.
  if (webview) webview->loadRequest(NSURLRequest::requestWithURLString(url));
}
