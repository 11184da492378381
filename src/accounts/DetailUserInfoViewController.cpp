/*
 * Drives the account screen. registerNib builds the view tree in code and wires its labels, table,
 * edit panel and buttons into the owner passed at load; loadView loads that tree, and viewDidLoad
 * sets up the table, keyboard observers, header and panel. The five rows read from datadict.
 * Selecting the nickname row, or the mobile row for a pupil, opens the panel through showInput,
 * and the caption's text then decides which field commit sends through KpAccountEdits. Each
 * reply's record is shown through showRecord, and keyboard notifications move the panel's box just
 * clear of the keyboard.
 */
#include "accounts/DetailUserInfoViewController.h"

#include "accounts/DetailUserInfoTableViewCell.h"
#include "accounts/KpAccountEdits.h"
#include "support/KpUserRecord.h"
#include "accounts/RecommendController.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpUtil.h"
#include "classify/ProgressHUD_Toast.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UITextField.h"
#include "network/KpReply.h"

namespace {

// The captions double as the panel's mode: showInput and commit compare the caption label's text
// with kNickCaption to pick the keyboard and the field sent.
const char* const kNickCaption = "修改昵称";
const char* const kMobileCaption = "修改手机号";

// True when the stored loginType string contains "Student"; any other value counts as a teacher
// here and in initData.
bool isPupil() {
  return stringValue(NSUserDefaults::standardUserDefaults().objectForKey("loginType")).find("Student") !=
         std::string::npos;
}

}  // namespace

void DetailUserInfoViewController::registerNib() {
  // The cell nib is registered first so the table can load rows from it.
  DetailUserInfoTableViewCell::registerNib();
  if (UINib::hasNib("DetailUserInfoViewController")) return;
  UINib::registerNib("DetailUserInfoViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<DetailUserInfoViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double w = screen.size.width;
    auto root = UIView::create(screen);
    root->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));

    auto header = UIView::create(CGRectMake(0, 0, w, 120));
    header->setBackgroundColor(UIColor::whiteColor());
    auto icon = UIImageView::create(CGRectMake(20, 20, 80, 80));
    auto name = UILabel::create(CGRectMake(120, 30, w - 140, 30));
    name->setFont(UIFont::systemFontOfSize(17));
    auto type = UILabel::create(CGRectMake(120, 65, w - 140, 25));
    type->setFont(UIFont::systemFontOfSize(14));
    type->setTextColor(UIColor::darkGrayColor());
    header->addSubview(icon);
    header->addSubview(name);
    header->addSubview(type);
    root->addSubview(header);

    // The table starts at 130, under the 120-point header with a 10-point gap.
    auto table = UITableView::create(CGRectMake(0, 130, w, screen.size.height - 130));
    root->addSubview(table);

    // The edit panel: a dimmed backdrop over the whole view (laid out to the view's size, which
    // is the space under the navigation bar) and a box in its middle.
    auto backdrop = UIView::create(screen);
    backdrop->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    // The box is 280 by 144, and keyboardwillshow relies on that 144 height.
    auto box = UIView::create(CGRectMake((w - 280) / 2, (screen.size.height - 144) / 2, 280, 144));
    box->setBackgroundColor(UIColor::whiteColor());
    auto caption = UILabel::create(CGRectMake(0, 10, 280, 24));
    caption->setTextAlignment(NSTextAlignment::Center);
    caption->setText(kNickCaption);
    auto field = UITextField::create(CGRectMake(20, 44, 240, 36));
    field->borderStyle = UITextBorderStyle::RoundedRect;
    field->accessibilityLabel = "新的值";
    auto cancelButton = UIButton::buttonWithType(UIButtonType::System);
    cancelButton->setFrame(CGRectMake(0, 94, 140, 50));
    cancelButton->setTitle("取消", UIControlStateNormal);
    auto commitButton = UIButton::buttonWithType(UIButtonType::System);
    commitButton->setFrame(CGRectMake(140, 94, 140, 50));
    commitButton->setTitle("确定", UIControlStateNormal);
    box->addSubview(caption);
    box->addSubview(field);
    box->addSubview(cancelButton);
    box->addSubview(commitButton);
    backdrop->addSubview(box);
    root->addSubview(backdrop);

    // Without an owner, the views are built but no outlet or button target is wired; viewDidLoad
    // and initData check each member before use.
    if (vc) {
      vc->usericon = icon;
      vc->username = name;
      vc->usertype = type;
      vc->maintable = table;
      vc->inputView = backdrop;
      vc->maininput = box;
      vc->inputname = caption;
      vc->input = field;
      cancelButton->addTarget(vc, &DetailUserInfoViewController::cancel, UIControlEventTouchUpInside);
      commitButton->addTarget(vc, &DetailUserInfoViewController::commit, UIControlEventTouchUpInside);
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

// Only the nib name is recorded here; the view is built later, when loadView runs.
std::shared_ptr<DetailUserInfoViewController> DetailUserInfoViewController::initWithNibName(const std::string& nibName) {
  registerNib();
  auto vc = std::make_shared<DetailUserInfoViewController>();
  vc->nibName_ = nibName;
  return vc;
}

DetailUserInfoViewController::~DetailUserInfoViewController() {
  // Removes the two keyboard observers added in viewDidLoad, which are keyed by this object.
  NSNotificationCenter::defaultCenter().removeObserver(this);
}

void DetailUserInfoViewController::loadView() {
  auto views = UINib::loadNibNamed(nibName_, std::static_pointer_cast<void>(self()));
  // With no views, for a name that was never registered, the default plain view is used and every
  // outlet stays null.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void DetailUserInfoViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  if (maintable) {
    maintable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    maintable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    maintable->setTableHeaderView(UIView::create(CGRectZero));
    maintable->setTableFooterView(UIView::create(CGRectZero));
  }
  std::weak_ptr<DetailUserInfoViewController> weak = self;
  auto& center = NSNotificationCenter::defaultCenter();
  // The blocks capture a weak reference, so the notification centre does not keep the screen
  // alive.
  center.addObserver(std::weak_ptr<const void>(self), UIKeyboardWillShowNotification, [weak](const NSNotification& n) {
    if (auto s = weak.lock()) s->keyboardwillshow(n.userInfo);
  });
  center.addObserver(std::weak_ptr<const void>(self), UIKeyboardWillHideNotification, [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->keyboardwillhide();
  });
  initNavigationBar();
  if (usericon) {
    usericon->layer()->setCornerRadius(40);
    usericon->setClipsToBounds(true);
  }
  initData();
  // The panel starts hidden. A tap anywhere on the backdrop only drops the keyboard, and with
  // cancelsTouchesInView false the Cancel and OK buttons still get that tap.
  if (inputView) {
    inputView->setHidden(true);
    inputView->setUserInteractionEnabled(true);
    auto tap = UITapGestureRecognizer::initWithTarget(self, &DetailUserInfoViewController::hidekeyboard);
    tap->cancelsTouchesInView = false;
    inputView->addGestureRecognizer(tap);
  }
  if (maininput) {
    maininput->layer()->setCornerRadius(5);
    maininput->setClipsToBounds(true);
  }
}

void DetailUserInfoViewController::initNavigationBar() {
  NSLog("用户信息 UserId=" + stringValue(valueFor(KpUserRecord::stored(), "UserId")));
  setTitle("完善信息");
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &DetailUserInfoViewController::goBack,
                  UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void DetailUserInfoViewController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void DetailUserInfoViewController::initData() {
  // datadict starts as the stored user record; showRecord replaces it after each edit.
  datadict = KpUserRecord::stored();
  if (usericon) {
    WebImage::setImageWithURL(usericon, stringValue(valueFor(datadict, "Avatar")), UIImage::imageNamed("userIcon"));
  }
  if (username) username->setText(KpUserRecord::displayName(datadict));
  const std::string type = isPupil() ? "学生" : "教师";
  if (usertype) usertype->setText(type);
  NSLog("身份====" + type);
}

void DetailUserInfoViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The navigation bar is opaque while this screen shows and is made translucent again when it
  // leaves.
  if (auto nav = navigationController()) nav->navigationBar()->translucent = false;
  player = KpScreenSound::play("ui_click_in");
}

void DetailUserInfoViewController::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  if (auto nav = navigationController()) nav->navigationBar()->translucent = true;
}

void DetailUserInfoViewController::viewDidLayoutSubviews() {
  UIViewController::viewDidLayoutSubviews();
  applyInputCenter();
}

// Sizes the backdrop to the view and places the box's centre inputcenter.constant below the view's
// middle, where a negative value moves it up; it runs after every layout pass so a size change
// keeps both in place.
void DetailUserInfoViewController::applyInputCenter() {
  if (!maininput || !inputView) return;
  inputView->setFrame(view()->bounds());
  maininput->setCenterY(inputView->height() / 2 + inputcenter.constant);
}

// Five fixed rows: nickname, mobile, city, energy and referrer.
long DetailUserInfoViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) { return 5; }

double DetailUserInfoViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                      const NSIndexPath&) {
  return 50;
}

std::shared_ptr<UITableViewCell> DetailUserInfoViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<DetailUserInfoTableViewCell>(
      tableView->dequeueReusableCellWithIdentifier("detailuserinfocell"));
  // When no cell can be reused, a fresh one is loaded from the cell nib; if that also fails, a
  // plain empty cell is returned so the table still gets a cell.
  if (!cell) {
    auto views = UINib::loadNibNamed("DetailUserInfoTableViewCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<DetailUserInfoTableViewCell>(views.back());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
  // Reset because a reused cell may still carry row 4's disclosure arrow.
  cell->setAccessoryType(UITableViewCellAccessoryType::None);
  switch (indexPath.row()) {
    case 0:
      cell->name->setText("用户昵称");
      cell->value->setText(stringValue(valueFor(datadict, "NickName")));
      break;
    case 1:
      cell->name->setText("手机号");
      cell->value->setText(stringValue(valueFor(datadict, "Mobile")));
      break;
    case 2:
      cell->name->setText("城市");
      cell->value->setText(stringValue(valueFor(datadict, "RegionName")));
      break;
    case 3:
      cell->name->setText("能量块");
      cell->value->setText(std::to_string(intValue(valueFor(datadict, "PowerCount"))));
      break;
    // Row 4 and any later row fall here.
    default:
      cell->name->setText("推荐人");
      cell->value->setText("");
      cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
      break;
  }
  return cell;
}

void DetailUserInfoViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                    const NSIndexPath& indexPath) {
  // Rows 2 and 3 are read-only; only rows 0, 1 and 4 act on a tap.
  switch (indexPath.row()) {
    case 0:
      showInput(kNickCaption, stringValue(valueFor(datadict, "NickName")));
      break;
    case 1:
      // A teacher's mobile number is the one the classes know; only a pupil changes it here.
      if (isPupil()) showInput(kMobileCaption, stringValue(valueFor(datadict, "Mobile")));
      break;
    case 4:
      if (auto nav = navigationController()) nav->pushViewController(std::make_shared<RecommendController>(), true);
      break;
    default:
      break;
  }
}

void DetailUserInfoViewController::showInput(const std::string& caption, const std::string& current) {
  if (!inputView) return;
  inputname->setText(caption);
  input->setText(current);
  // Nickname gets the default keyboard and mobile a number pad, set before becomeFirstResponder so
  // the right keyboard comes up.
  input->keyboardType = caption == kNickCaption ? UIKeyboardType::Default : UIKeyboardType::NumberPad;
  inputView->setHidden(false);
  input->becomeFirstResponder();
}

void DetailUserInfoViewController::hidekeyboard() {
  if (input) input->resignFirstResponder();
}

// Moves the box up only when the keyboard would cover it. In a view 603 tall, half = (603 − 144) /
// 2 = 229.5. A 216-point keyboard leaves the offset alone. A 260-point one sets it to −30.5, so
// the box's bottom (301.5 − 30.5 + 72 = 343) meets the keyboard's top (603 − 260 = 343).
void DetailUserInfoViewController::keyboardwillshow(const Value& userInfo) {
  const double h = UIKeyboard::frameFromUserInfo(userInfo, UIKeyboardFrameEndUserInfoKey).size.height;
  const double half = (view()->height() - 144) / 2;
  if (half < h) inputcenter.constant = half - h;
  applyInputCenter();
}

void DetailUserInfoViewController::keyboardwillhide() {
  // The box goes back to the middle once the keyboard leaves.
  inputcenter.constant = 0;
  applyInputCenter();
}

void DetailUserInfoViewController::commit(const std::shared_ptr<UIButton>&) {
  // Trimming only affects the comparison; the raw text is what gets sent. With "Tom" stored and a
  // queued edit to "Tim", typing "Tom" counts as a change and is sent, while typing "Tim" sends
  // nothing.
  const std::string text = input->text();
  // Only what was changed goes: the other field stays as the server holds it. "Changed" is against
  // the last edit made (an edit on its way may not have reached this screen's record), as the
  // server would store it.
  const Value expected = KpAccountEdits::expected();
  const auto changes = [&](const char* key) { return KpUtil::trimBlanks(text) != stringValue(valueFor(expected, key)); };
  if (inputname->text() == kNickCaption) {
    if (changes("NickName")) upLoadUserInfoWithDict(Value{{"NickName", text}}, 1);
  } else if (changes("Mobile")) {
    // The length, counted in UTF-16 units, is checked only for a changed number; a wrong length
    // keeps the panel open with the text for correcting, while an unchanged number of any length
    // just closes it.
    if (utf16Length(text) != 11) {
      ProgressHUD_Toast::showError("请输入正确的手机号");
      return;
    }
    upLoadUserInfoWithDict(Value{{"Mobile", text}}, 2);
  }
  // The panel closes as soon as the edit is queued, before any reply.
  inputView->setHidden(true);
  hidekeyboard();
}

void DetailUserInfoViewController::cancel(const std::shared_ptr<UIButton>&) {
  // Cancel sends nothing and leaves datadict as it was.
  hidekeyboard();
  inputView->setHidden(true);
}

void DetailUserInfoViewController::upLoadUserInfoWithDict(const Value& dict, int type) {
  std::weak_ptr<DetailUserInfoViewController> weak = self();
  // The callback can run after the screen is gone: the success toast still shows, but the refresh
  // happens only while the screen is alive. Outcomes other than Saved still pass a record, which
  // the screen shows.
  KpAccountEdits::update(dict, [weak, type](KpAccountEdits::Outcome outcome, const Value& record) {
    if (outcome == KpAccountEdits::Outcome::Saved)
      ProgressHUD_Toast::showSuccess(type == 1 ? "修改昵称成功" : "修改手机号成功");
    if (auto screen = weak.lock()) screen->showRecord(record);
  });
}

// Only the name label and the rows are refreshed; the avatar and type labels keep what initData
// set.
void DetailUserInfoViewController::showRecord(const Value& record) {
  datadict = record;
  if (username) username->setText(KpUserRecord::displayName(record));
  if (maintable) maintable->reloadData();
}
