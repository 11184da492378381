/*
 * Shows the user's own referral code and their referrer. load reads the code and text from the
 * stored user record, and getReMessage asks the server for the bound referrer. setup then builds
 * the scrolling page whatever the reply. Scanning puts the scanned text into reID and the referrer
 * line, and bind posts reID. On success the line shows the bound name and the scan and bind
 * buttons hide. Both requests go through requests_, keyed "referrer" and "bind".
 */
#include "accounts/RecommendController.h"

#include <algorithm>

#include "Lib/QrCode/QrCodeScanViewController.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

void RecommendController::viewDidLoad() {
  UIViewController::viewDidLoad();
  setTitle("推荐人");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &RecommendController::goBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);

  auto v = view();
  backImageview = UIImageView::create(v->bounds());
  backImageview->setImage(UIImage::imageNamed("back_02"));
  backImageview->setUserInteractionEnabled(true);
  v->addSubview(backImageview);
  // load must run first, because setup, reached from getReMessage's reply, reads ReferrerQrCode
  // and Referrer.
  load();
  getReMessage();
}

void RecommendController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void RecommendController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RecommendController::load() {
  const Value record = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  ReferrerQrCode = stringValue(valueFor(record, "ReferrerQrCode"));
  Referrer = stringValue(valueFor(record, "Referrer"));
  NSLog("self.ReferrerQrCode====" + ReferrerQrCode);
}

void RecommendController::getReMessage() {
  std::weak_ptr<RecommendController> weak = self();
  auto ticket = requests_.start("referrer");
  KpNetwork::GETWithURL(
      "/User/ReferencesInfo", Value(),
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        // reID and reName change only on a successful reply whose Bindid and BindName are both
        // non-empty strings; otherwise they keep their current values.
        if (KpReply::succeeded(reply)) {
          const Value& data = valueFor(reply, "data");
          NSLog("77777===" + describe(data));
          const Value& id = valueFor(data, "Bindid");
          const Value& name = valueFor(data, "BindName");
          if (id.is_string() && name.is_string() && !id.get<std::string>().empty() &&
              !name.get<std::string>().empty()) {
            self->reID = id.get<std::string>();
            self->reName = name.get<std::string>();
          }
        }
        // setup runs after both a successful and an unsuccessful reading of the reply.
        self->setup();
      }),
      // Without the referrer the screen still shows the user's own code and the scan to bind one.
      ticket.guard([weak](const Value&, const std::string&) {
        if (auto self = weak.lock()) self->setup();
      }));
}

void RecommendController::setup() {
  auto v = view();
  auto self = this->self();
  const double w = UIScreen::mainScreen().bounds().size.width;
  auto scroll = UIScrollView::create(v->bounds());
  scroll->setBackgroundColor(UIColor::clearColor());
  scroll->scrollEnabled = true;
  v->addSubview(scroll);

  auto caption = UILabel::create(CGRectMake(20, 80, w - 40, 40));
  caption->setText("我的二维码");
  // Black on a light bar: on the mid grey the caption was hard to read.
  caption->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
  scroll->addSubview(caption);

  myQrImage = UIImageView::create(CGRectMake(20, caption->y() + caption->height() + 5, w - 40, 200));
  myQrImage->setContentMode(UIViewContentMode::ScaleAspectFit);
  myQrImage->accessibilityLabel = "我的二维码";
  WebImage::setImageWithURL(myQrImage, ReferrerQrCode);
  scroll->addSubview(myQrImage);

  myMessageLable = UILabel::create(CGRectMake(20, myQrImage->y() + myQrImage->height() + 5, w - 40, 40));
  // Placed at x 20 first, then re-centred on the view's centre.
  myMessageLable->setCenterX(v->centerX());
  myMessageLable->setTextAlignment(NSTextAlignment::Center);
  myMessageLable->setText(Referrer);
  scroll->addSubview(myMessageLable);

  auto caption2 = UILabel::create(CGRectMake(20, myMessageLable->y() + myMessageLable->height() + 3, w - 40, 40));
  caption2->setText("我的推荐人");
  caption2->setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
  scroll->addSubview(caption2);

  recommendLable = UILabel::create(CGRectMake(20, caption2->y() + caption2->height() + 20, w - 40, 40));
  recommendLable->setNumberOfLines(0);
  // The label's first width is kept as the limit that setReferrerLine fits text into.
  referrerLineWidth_ = recommendLable->width();
  // With no name yet, the line reads "推荐人:" followed by a single space.
  recommendLable->setText("推荐人:" + (reName.empty() ? std::string(" ") : reName));
  scroll->addSubview(recommendLable);

  const double buttonY = recommendLable->y() + recommendLable->height() + 20;
  scanBtn = UIButton::buttonWithType(UIButtonType::Custom);
  scanBtn->setFrame(CGRectMake(20, buttonY, 80, 40));
  scanBtn->setBackgroundImage(UIImage::imageNamed("09d"), UIControlStateNormal);
  scanBtn->setTitle("扫一扫", UIControlStateNormal);
  scanBtn->addTarget(self, &RecommendController::scan, UIControlEventTouchUpInside);
  scroll->addSubview(scanBtn);
  bindingBtn = UIButton::buttonWithType(UIButtonType::Custom);
  // Right-aligned with the label. On a 375-point screen the label spans x 20 to 355, so the button
  // starts at 275.
  bindingBtn->setFrame(CGRectMake(recommendLable->x() + recommendLable->width() - 80, buttonY, 80, 40));
  bindingBtn->setBackgroundImage(UIImage::imageNamed("10d"), UIControlStateNormal);
  bindingBtn->setTitle("绑定", UIControlStateNormal);
  bindingBtn->addTarget(self, &RecommendController::bind, UIControlEventTouchUpInside);
  scroll->addSubview(bindingBtn);

  // A missing code gets a spinner where the image would be, centred 100 points below the caption
  // and added to the view rather than the scroll view.
  if (ReferrerQrCode.empty()) {
    NSLog("222");
    auto spinner = UIActivityIndicatorView::create(UIActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame(CGRectMake(0, 0, 100, 100));
    spinner->setCenter(CGPointMake(w / 2, caption->y() + caption->height() + 100));
    spinner->color = UIColor::blackColor();
    spinner->hidesWhenStopped = false;
    spinner->startAnimating();
    v->addSubview(spinner);
  }
  // Both buttons hide only when the name and the ID are both known.
  const bool bound = !reName.empty() && !reID.empty();
  scanBtn->setHidden(bound);
  bindingBtn->setHidden(bound);
  // A content width of 0 keeps scrolling vertical; the height reaches 260 points past the bottom
  // of the buttons.
  scroll->setContentSize(CGSizeMake(0, scanBtn->y() + scanBtn->height() + 40 + 220));
}

void RecommendController::scan(const std::shared_ptr<UIButton>&) {
  auto scanner = QrCodeScanViewController::init();
  std::weak_ptr<RecommendController> weak = self();
  // The scanner's result comes back through block, which holds the screen weakly.
  scanner->block = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->scanned(text);
  };
  presentViewController(scanner, true);
}

void RecommendController::scanned(const std::string& text) {
  if (!recommendLable) return;
  // Any scanned text becomes the ID to bind, as it is, and is shown as the referrer line; nothing
  // is sent until bind is tapped.
  reID = text;
  setReferrerLine(text);
}

void RecommendController::setReferrerLine(const std::string& text) {
  if (!recommendLable) return;
  recommendLable->setText(text);
  // Passing height 0 leaves the height open, so a wrapping text grows downward while the width
  // stays within referrerLineWidth_.
  const CGSize fit = recommendLable->sizeThatFits(CGSizeMake(referrerLineWidth_, 0));
  recommendLable->setFrame(
      CGRectMake(recommendLable->x(), recommendLable->y(), std::min(fit.width, referrerLineWidth_), fit.height));
}

void RecommendController::bind(const std::shared_ptr<UIButton>&) {
  if (reID.empty()) return ProgressHUD_Toast::showError("推荐人ID不能为空");
  // While a bind is on its way, further taps do nothing.
  if (requests_.onItsWay("bind")) return;
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  auto self = this->self();
  // On success the reply's data is kept in recMessage, its BindName is shown on the referrer line,
  // and both buttons are hidden.
  auto bound = [](RecommendController& screen, const Value& reply) {
    ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
    screen.recMessage = valueFor(reply, "data");
    screen.setReferrerLine("推荐人:" + describe(valueFor(screen.recMessage, "BindName")));
    screen.scanBtn->setHidden(true);
    screen.bindingBtn->setHidden(true);
  };
  // The scanned text goes out only as the field's value.
  auto ticket = requests_.start("bind");
  KpNetwork::POSTWithURL("/User/BindReferences", Value{{"Referrer", reID}},
                         ticket.guard(KpReply::onReply<RecommendController>(self, bound)),
                         ticket.guard(KpReply::onFailure(self, "绑定失败")));
}

// Returns recMessage by reference, first turning a null value into an empty object so callers can
// index it.
Value& RecommendController::areaArecMessagerray() {
  if (recMessage.is_null()) recMessage = Value::object();
  return recMessage;
}
