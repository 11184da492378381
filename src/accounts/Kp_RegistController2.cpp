/*
 * Step two of registration: a name, a province picked from a fold-out list, an optional referrer
 * typed or scanned, and "提交". On load it fetches the province list into areaArray; once that
 * arrives it starts location updates, and a reverse-geocoded province fills the area field unless
 * a row was already picked (provincePicked_). areaArrow->registType carries the list's state, "1"
 * folded and "2" open, and arrowClick flips it. sub() rejects an emoji or empty name, maps the
 * area text back to RegionId through areaArray, and posts it with the mobile, password and code
 * from step one; success returns to the log-in screen.
 */
#include "accounts/Kp_RegistController2.h"

#include "Lib/QrCode/QrCodeScanViewController.h"
#include "accounts/Kp_TextField.h"
#include "classify/KpFitText.h"
#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSUserDefaults.h"
#include "location/CLGeocoder.h"
#include "network/KpNetwork.h"
#include "network/KpReply.h"
#include "progresshud/ProgressHUD.h"
#include "buttons/KpZ_Button.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {

// A high surrogate is the first unit of a pair that encodes a code point above U+FFFF.
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// Units that join the character before them into one user-perceived character.
bool extendsPrevious(char16_t u) {
  // These are combining marks, variation selectors and the zero-width joiner.
  return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) ||
         (u >= 0x20D0 && u <= 0x20FF) || (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xFE20 && u <= 0xFE2F) ||
         u == 0x200D;
}

// The text cut into composed character sequences (UTF-16 units each).
std::vector<std::u16string> composedSequences(const std::u16string& text) {
  // Each sequence starts with one unit, or two for a surrogate pair, then takes every following
  // extending unit; "a" with U+0301 after it gives one two-unit sequence, while "ab" gives two.
  std::vector<std::u16string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::u16string seq(1, text[i]);
    // A high surrogate at the very end stays a one-unit sequence.
    if (isHighSurrogate(text[i]) && i + 1 < text.size()) seq.push_back(text[++i]);
    ++i;
    while (i < text.size()) {
      const char16_t u = text[i];
      if (extendsPrevious(u)) {
        seq.push_back(u);
        ++i;
        // A joiner takes the next character with it.
        if (u == 0x200D && i < text.size()) {
          seq.push_back(text[i]);
          if (isHighSurrogate(text[i]) && i + 1 < text.size()) seq.push_back(text[++i]);
          ++i;
        }
      } else if (u == 0xD83C && i + 1 < text.size() && text[i + 1] >= 0xDFFB && text[i + 1] <= 0xDFFF) {
        seq.push_back(u);  // skin-tone modifier
        seq.push_back(text[i + 1]);
        i += 2;
      } else {
        break;
      }
    }
    out.push_back(std::move(seq));
  }
  return out;
}

}  // namespace

// Each sequence is judged by its first units; an empty text gives no sequences and returns false.
bool Kp_RegistController2::stringContainsEmoji(const std::string& text) {
  for (const auto& seq : composedSequences(toUtf16(text))) {
    const char16_t h = seq[0];
    if (isHighSurrogate(h)) {
      // A lone high surrogate has no low half and is not counted.
      if (seq.size() > 1) {
        const char16_t l = seq[1];
        // Worked example: 0xD83D then 0xDE00 gives 0x10000 + 0x3D·0x400 + 0x200 = 0x1F600, inside
        // the range, so the text counts.
        const long cp = 0x10000 + (long(h) - 0xD800) * 0x400 + (long(l) - 0xDC00);
        if (cp >= 0x1D000 && cp <= 0x1F77F) return true;
      }
    } else if (seq.size() > 1) {
      // A BMP character with marks counts only when its second unit is 0x20E3; "e" followed by
      // U+0301 does not.
      if (seq[1] == 0x20E3) return true;
    } else {
      // A single BMP unit counts when it falls in one of these ranges or equals one of the listed
      // values.
      if ((h >= 0x2100 && h <= 0x27FF) || (h >= 0x2B05 && h <= 0x2B07) || (h >= 0x2934 && h <= 0x2935) ||
          (h >= 0x3297 && h <= 0x3299) || h == 0x00A9 || h == 0x00AE || h == 0x303D || h == 0x3030 ||
          h == 0x2B55 || h == 0x2B1C || h == 0x2B1B || h == 0x2B50) {
        return true;
      }
    }
  }
  return false;
}

void Kp_RegistController2::viewDidLoad() {
  Kp_AccountFormController::viewDidLoad();
  auto self = this->self();
  // With this controller as delegate, gestureRecognizer_shouldReceiveTouch decides which touches
  // reach viewTapped.
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_RegistController2::viewTapped);
  tap->delegate = std::static_pointer_cast<UIGestureRecognizerDelegate>(self);
  view()->addGestureRecognizer(tap);
  setUI();
  selectZone();
  NSLog("省份列表: " + std::to_string(areaArray.size()));
}

void Kp_RegistController2::viewDidAppear(bool animated) {
  Kp_AccountFormController::viewDidAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void Kp_RegistController2::setUI() {
  auto v = view();
  auto self = this->self();
  // Read once per load; when the stored value is "1" the scan button is hidden.
  const bool hideScan = stringValue(NSUserDefaults::standardUserDefaults().objectForKey("IsShowReferrer")) == "1";
  setTitle("注册");
  addBackground();
  addTopBar("注册");

  const double w = v->width() - 40;
  nameText = setupFrame(CGRectMake(20, 120, w, 45), "请输入姓名(必填)");
  areaText = setupFrame(CGRectMake(20, nameText->y() + nameText->height() + 30, w, 45), "请选择您所在的地区");
  // The area field takes no touches, so its text changes only through the list or the location
  // preset.
  areaText->setUserInteractionEnabled(false);

  // The arrow is 40 by 40 at the right end of the area field and centred on it; registType "1"
  // starts it folded.
  areaArrow = KpZ_Button::create(CGRectMake(areaText->x() + areaText->width() - 45, 0, 40, 40));
  areaArrow->setCenterY(areaText->centerY());
  areaArrow->registType = "1";
  areaArrow->setBackgroundColor(UIColor::clearColor());
  areaArrow->setImage(UIImage::imageNamed("arrow_you"), UIControlStateNormal);
  areaArrow->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  areaArrow->setContentMode(UIViewContentMode::Center);
  areaArrow->accessibilityLabel = "选择地区";
  areaArrow->addTarget(self, &Kp_RegistController2::arrowClick, UIControlEventTouchUpInside);
  v->addSubview(areaArrow);

  recommendedText = setupFrame(CGRectMake(20, areaText->y() + areaText->height() + 30, w, 45),
                               "推荐人编号或扫描二维码(可选)");
  scanButton = KpZ_Button::create(CGRectMake(0, 0, 40, 20));
  scanButton->registType = "1";
  scanButton->setBackgroundColor(UIColor::clearColor());
  scanButton->setImage(UIImage::imageNamed("scan"), UIControlStateNormal);
  scanButton->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  scanButton->setContentMode(UIViewContentMode::Center);
  scanButton->accessibilityLabel = "扫描二维码";
  scanButton->addTarget(self, &Kp_RegistController2::scanClick, UIControlEventTouchUpInside);
  scanButton->setHidden(hideScan);
  recommendedText->setRightView(scanButton);
  recommendedText->rightViewMode = UITextFieldViewMode::Always;
  // The text ends before the scan button; where the room there is too short for the
  // placeholder, the field's font gives way so that it shows whole.
  const CGRect room = recommendedText->textRectForBounds(recommendedText->bounds());
  auto font = recommendedText->font() ? recommendedText->font() : UIFont::systemFontOfSize(17);
  recommendedText->setFont(font->fontWithSize(KpFitText::fontSize(recommendedText->placeholder(), font, room.size, 1, 10)));

  subBtn = UIButton::buttonWithType(UIButtonType::Custom);
  subBtn->setFrame(CGRectMake(20, recommendedText->y() + recommendedText->height() + 30, w, 45));
  subBtn->layer()->setCornerRadius(10);
  subBtn->setTitle("提交", UIControlStateNormal);
  subBtn->setBackgroundImage(UIImage::imageNamed("findpwd_btn_bg"), UIControlStateNormal);
  subBtn->addTarget(self, &Kp_RegistController2::sub, UIControlEventTouchUpInside);
  v->addSubview(subBtn);

  // The table starts 0.1 high right under the area field, the folded state that arrowClick
  // animates to and from.
  areaTable = UITableView::create(CGRectMake(areaText->x(), areaText->y() + areaText->height(), areaText->width(), 0.1));
  areaTable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  areaTable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  areaTable->setBackgroundColor(UIColor::clearColor());
  areaTable->setBackgroundView(UIImageView::withImage(UIImage::imageNamed("kuang")));
  v->addSubview(areaTable);
}

void Kp_RegistController2::selectZone() {
  std::weak_ptr<Kp_RegistController2> weak = self();
  auto ticket = requests_.start("provinces");
  KpNetwork::GETWithURL(
      "/Region/List", Value{{"Type", "1"}, {"RegionId", ""}},
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        const Value& data = valueFor(reply, "data");
        NSLog("省份: " + describe(data));
        // The data is logged before the check; a failed reply leaves the list empty and starts no
        // location.
        if (!KpReply::check(reply)) return;
        if (data.is_array()) {
          // Items are appended to what areaArray already holds.
          for (const auto& item : data) self->areaArray.push_back(item);
        }
        self->areaTable->reloadData();
        // Location starts only after the list has loaded.
        self->initializeLocationService();
      }),
      ticket.guard([](const Value&, const std::string&) {}));
}

void Kp_RegistController2::arrowClick(const std::shared_ptr<KpZ_Button>& button) {
  if (!button) return;
  if (button->registType == "1") {
    button->setImage(UIImage::imageNamed("arrow_xia"), UIControlStateNormal);
    button->registType = "2";
  } else {
    button->setImage(UIImage::imageNamed("arrow_you"), UIControlStateNormal);
    button->registType = "1";
  }
  // The list opens where the keyboard would cover it: the keyboard goes first.
  if (button->registType == "2") view()->endEditing(true);
  const CGRect field = areaText->frame();
  // Open means 200 high and folded means 0.1, animated over 0.5 seconds from the field's current
  // frame.
  const double height = button->registType == "2" ? 200 : 0.1;
  auto table = areaTable;
  UIView::animateWithDuration(0.5, [table, field, height] {
    table->setFrame(CGRectMake(field.origin.x, field.origin.y + field.size.height, field.size.width, height));
  });
}

long Kp_RegistController2::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(areaArray.size());
}

std::shared_ptr<UITableViewCell> Kp_RegistController2::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier("cell");
  if (!cell) {
    cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
    cell->setBackgroundColor(UIColor::clearColor());
  }
  const auto row = static_cast<std::size_t>(indexPath.row());
  // A row beyond the list shows an empty label.
  cell->textLabel()->setText(row < areaArray.size() ? describe(valueFor(areaArray[row], "Name")) : "");
  return cell;
}

void Kp_RegistController2::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                            const NSIndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row());
  if (row >= areaArray.size()) return;
  // A manual pick stops location updates.
  if (locationManager) locationManager->stopUpdatingLocation();
  // Setting "2" first makes arrowClick flip it to "1", so the list always folds here.
  areaArrow->registType = "2";
  arrowClick(areaArrow);
  areaText->setText(describe(valueFor(areaArray[row], "Name")));
  RegionId = describe(valueFor(areaArray[row], "RegionId"));
  // This flag makes any later geocoder result be dropped.
  provincePicked_ = true;
}

void Kp_RegistController2::textFieldDidBeginEditing(UITextField& textField) {
  // The keyboard comes up over the open list: the list folds.
  if (areaArrow && areaArrow->registType == "2") arrowClick(areaArrow);
  Kp_AccountFormController::textFieldDidBeginEditing(textField);
}

void Kp_RegistController2::initializeLocationService() {
  // With location services off nothing starts, and the area field stays empty until a row is
  // picked.
  if (!CLLocationManager::locationServicesEnabled()) return;
  locationManager = CLLocationManager::create();
  locationManager->delegate = std::static_pointer_cast<CLLocationManagerDelegate>(self());
  locationManager->desiredAccuracy = kCLLocationAccuracyBest;
  locationManager->distanceFilter = kCLDistanceFilterNone;
  locationManager->startUpdatingLocation();
  locationManager->requestAlwaysAuthorization();
  locationManager->startUpdatingLocation();
}

void Kp_RegistController2::locationManager_didUpdateToLocation(CLLocationManager& manager, const CLLocation& newLocation,
                                                               const CLLocation&) {
  std::weak_ptr<Kp_RegistController2> weak = self();
  CLGeocoder::create()->reverseGeocodeLocation(
      newLocation, [weak](const std::vector<CLPlacemark>& placemarks, const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        if (placemarks.empty()) {
          NSLog(error.empty() ? "No results were returned." : error);
          return;
        }
        // Only the first placemark's administrative area is used.
        self->applyPlacemarkProvince(placemarks.front().administrativeArea);
      });
  // Updates stop after the first fix, but the geocoder reply comes later, which is why
  // applyPlacemarkProvince checks provincePicked_.
  manager.stopUpdatingLocation();
}

// A preset that arrives after the user picked a province is dropped: the pick stands.
void Kp_RegistController2::applyPlacemarkProvince(const std::string& province) {
  if (provincePicked_) {
    NSLog("定位结果晚于手动选择，忽略");
    return;
  }
  areaText->setText(province);
}

void Kp_RegistController2::scanClick(const std::shared_ptr<KpZ_Button>&) {
  auto scanner = QrCodeScanViewController::init();
  std::weak_ptr<Kp_TextField> field = recommendedText;
  // The block holds the field weakly, so the scanner does not keep it alive.
  scanner->block = [field](const std::string& text) {
    if (auto f = field.lock()) f->setText(text);
  };
  presentViewController(scanner, true);
}

void Kp_RegistController2::sendResult(const std::string& result) { recommendedText->setText(result); }

bool Kp_RegistController2::gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer&, const UITouch& touch) {
  auto v = touch.view.lock();
  if (!v) return true;
  // Touches on text fields and on table cell content go past the tap, so fields can take focus and
  // rows can be picked.
  if (std::dynamic_pointer_cast<UITextField>(v)) return false;
  return v->className() != "UITableViewCellContentView";
}

void Kp_RegistController2::sub() {
  const std::string name = nameText->text();
  // The emoji check comes first, and an empty name passes it and is caught next.
  if (stringContainsEmoji(name)) return ProgressHUD_Toast::showError("请输入正确的用户名");
  if (name.empty()) return ProgressHUD_Toast::showError("请输入用户名");

  // The province's id: the last list item whose name holds the field's text. A text that no
  // item holds (a location preset spelled otherwise) sends no region.
  const std::string province = areaText->text();
  // With items named "广东省" and "北京市", a field holding "广东" matches the first and takes its
  // RegionId, while "广州" matches neither and sends "".
  if (province.empty()) {
    RegionId = "";
  } else {
    bool matched = false;
    for (const auto& item : areaArray) {
      if (describe(valueFor(item, "Name")).find(province) != std::string::npos) {
        RegionId = describe(valueFor(item, "RegionId"));
        matched = true;
      } else {
        NSLog("不匹配");
      }
    }
    if (!matched) RegionId = "";
  }

  // Only the password is passed through KpUtil::encryptPassWord; the other step-one values go as
  // they came.
  const Value fields{{"UserName", name},
                     {"Mobile", phoneNum},
                     {"Password", KpUtil::encryptPassWord(passWordNum)},
                     {"RegionCode", RegionId},
                     {"Referrer", recommendedText->text()},
                     {"SMSCode", verifyNum}};
  NSLog("注册: 地区 " + RegionId);
  auto v = view();
  ProgressHUD::showHUDAddedTo(v, true);
  auto self = this->self();
  auto ticket = requests_.start("register");
  KpNetwork::POSTWithURL(
      "/Account/Register", fields,
      ticket.guard([self](const Value& reply) {
        NSLog(describe(valueFor(reply, "message")));
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        // Success shows the reply's message and goes back; otherwise the same message shows as an
        // error.
        if (KpReply::succeeded(reply)) {
          ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
          return self->backToLogIn();
        }
        ProgressHUD_Toast::showError(valueFor(reply, "message"));
      }),
      ticket.guard([self](const Value&, const std::string&) {
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        ProgressHUD_Toast::showError("注册失败");
      }));
}

void Kp_RegistController2::backToLogIn() {
  auto nav = navigationController();
  if (!nav) return;
  // The log-in screen lies under both registration steps.
  const auto& stack = nav->viewControllers();
  // With a stack of log-in, step 1 and step 2, this controller is at index 2, so the pop goes to
  // index 0.
  for (std::size_t i = 0; i < stack.size(); ++i) {
    if (stack[i] == self() && i >= 2) {
      nav->popToViewController(stack[i - 2], true);
      return;
    }
  }
  // When fewer than two screens lie below, it pops one level.
  nav->popViewControllerAnimated(true);
}

std::shared_ptr<UIView> Kp_RegistController2::keptAboveKeyboard() const { return subBtn; }
