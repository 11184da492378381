/*
 * Builds the personal centre screen: a stretched board holding the avatar, the display name, the
 * energy count and a six-row table, plus a back button in the navigation bar. The first table row
 * carries the background-music switch. Its state is stored under "switchs" in user defaults and
 * announced with the "modifyaudioplay" notification, which this screen answers by reloading that
 * row. A "NicknameChangeds" notification refreshes the name from KpUserRecord. Tapping the avatar
 * offers camera or album. A picked image is resized to 200 by 200, sent as Base64 JPEG through
 * KpAccountEdits, and shown once saved.
 */
#include "accounts/Kp_PersonController.h"

#include "accounts/DetailUserInfoViewController.h"
#include "accounts/KpAccountEdits.h"
#include "support/KpUserRecord.h"
#include "accounts/Kp_SuggetViewController.h"
#include "accounts/Kp_UIWebViewController.h"
#include "Lib/audio/KpScreenSound.h"
#include "capture/AVCaptureAuthorization.h"
#include "capture/UIImagePickerController.h"
#include "classify/KpUtil_Image.h"
#include "classify/ProgressHUD_Toast.h"
#include "crypto/Base64.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "net/ImageCache.h"
#include "net/WebImage.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/PHPhotoLibrary.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UISwitch.h"
#include "uikit/UITapGestureRecognizer.h"
#include "network/KpReply.h"

namespace {

// Returns the named image, stretchable from its centre so its edges keep their size. A missing
// image yields null.
std::shared_ptr<UIImage> stretchedFromCentre(const std::string& name) {
  auto image = UIImage::imageNamed(name);
  if (!image) return nullptr;
  return image->stretchableImageWithLeftCapWidth(static_cast<int>(image->size().width / 2),
                                                 static_cast<int>(image->size().height / 2));
}

}  // namespace

// Drops this controller's notification observers when it is destroyed.
Kp_PersonController::~Kp_PersonController() { NSNotificationCenter::defaultCenter().removeObserver(this); }

std::string Kp_PersonController::editionText() {
  const std::string version = stringValue(NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString"));
  // The edition prefix depends on KpNetwork::isPrimarySchoolEdition, and the bundle's short
  // version string follows it.
  return (KpNetwork::isPrimarySchoolEdition() ? "小学:" : "中学:") + version;
}

std::string Kp_PersonController::webBaseURL() {
  auto& s = Settings::shared();
  // The scheme falls back to "http" when the setting is absent; the host comes from "api.host".
  return s.string("api.scheme", "http") + "://" + s.string("api.host");
}

void Kp_PersonController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto v = view();
  auto self = this->self();
  v->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("back_02")));
  setTitle("个人中心");

  auto& center = NSNotificationCenter::defaultCenter();
  std::weak_ptr<Kp_PersonController> weak = self;
  // The block holds a weak reference, so it does nothing once the screen is gone and does not keep
  // it alive.
  center.addObserver(std::weak_ptr<const void>(self), "modifyaudioplay", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->setAudioPlay();
  });

  const double screenWidth = UIScreen::mainScreen().bounds().size.width;
  double navBottom = 0;
  if (auto nav = navigationController()) {
    auto bar = nav->navigationBar();
    // The board starts below a visible navigation bar. With no navigation controller or a hidden
    // bar, it starts 30 from the top.
    if (bar && !nav->isNavigationBarHidden()) navBottom = bar->y() + bar->height();
  }
  // The board is inset 20 on each side, with its top 30 below the bar and its bottom 70 above the
  // view's bottom.
  auto board = UIImageView::create(CGRectMake(20, navBottom + 30, screenWidth - 40, v->height() - navBottom - 100));
  board->setUserInteractionEnabled(true);
  board->setImage(stretchedFromCentre("board_03"));
  board->setCenterX(screenWidth / 2);
  v->addSubview(board);

  // A copy of the stored user record feeds the avatar, name and energy count; the nickname
  // notification and avatar uploads replace it.
  datadict = KpUserRecord::stored();

  headView = UIImageView::create(CGRectMake(0, 20, 70, 70));
  headView->setCenterX(board->width() / 2 - 30);
  // A radius of 35 on a 70-point square makes the avatar round.
  headView->layer()->setCornerRadius(35);
  headView->setClipsToBounds(true);
  headView->setUserInteractionEnabled(true);
  headView->accessibilityLabel = "头像";
  WebImage::setImageWithURL(headView, stringValue(valueFor(datadict, "Avatar")), UIImage::imageNamed("userIcon"));
  headView->addGestureRecognizer(UITapGestureRecognizer::initWithTarget(self, &Kp_PersonController::showSelectImageView));
  board->addSubview(headView);

  const double headRight = headView->x() + headView->width();
  nameLable = UILabel::create(CGRectMake(headRight + 10, 0, board->width() - headRight - 10, 30));
  // The name sits 15 above the avatar's centre, and the energy line sits directly below it, both
  // to the avatar's right.
  nameLable->setCenterY(headView->centerY() - 15);
  nameLable->setFont(UIFont::systemFontOfSize(13));
  nameLable->setNumberOfLines(0);
  nameLable->setText(KpUserRecord::displayName(datadict));
  board->addSubview(nameLable);
  center.addObserver(std::weak_ptr<const void>(self), "NicknameChangeds", [weak](const NSNotification&) {
    if (auto s = weak.lock()) s->resetNicknames();
  });

  poweLable = UILabel::create(CGRectMake(nameLable->x(), nameLable->y() + nameLable->height(), nameLable->width(), 30));
  poweLable->setFont(UIFont::systemFontOfSize(13));
  poweLable->setNumberOfLines(0);
  poweLable->setText("能量块：" + std::to_string(intValue(valueFor(datadict, "PowerCount"))));
  board->addSubview(poweLable);

  const double tableTop = headView->y() + headView->height() + 10;
  // The table starts 10 below the avatar and ends 20 above the board's bottom.
  tableView = UITableView::create(CGRectMake(10, tableTop, board->width() - 20, board->height() - 20 - tableTop));
  tableView->setTableHeaderView(UIView::create(CGRectZero));
  tableView->setTableFooterView(UIView::create(CGRectZero));
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  board->addSubview(tableView);

  initNavigationBar();
}

void Kp_PersonController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_PersonController::initNavigationBar() {
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 32, 32));
  back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
  back->accessibilityLabel = "返回";
  back->addTarget(self(), &Kp_PersonController::goBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
}

void Kp_PersonController::goBack(const std::shared_ptr<UIButton>&) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Six rows: music switch, account details, clear cache, about, feedback, and the edition line.
long Kp_PersonController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) { return 6; }

std::shared_ptr<UITableViewCell> Kp_PersonController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // Each row gets a fresh cell rather than a reused one, so a switch is never added to a cell that
  // already has one.
  auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  cell->setBackgroundColor(UIColor::clearColor());
  static const char* const kTexts[] = {"背景音乐", "账号信息完善", "清除缓存", "关于我们", "意见反馈"};
  const long row = indexPath.row();
  if (row >= 0 && row < 5) cell->textLabel()->setText(kTexts[row]);
  if (row == 5) cell->textLabel()->setText(editionText());
  if (row == 0) {
    auto sw = UISwitch::create(CGRectMake(table->width() - 70, 5, 51, 31));
    const Value stored = NSUserDefaults::standardUserDefaults().objectForKey("switchs");
    // The switch is on only when "switchs" holds non-empty text whose number is not zero. "1"
    // turns it on; "0" or no value leaves it off.
    sw->setOn(!stringValue(stored).empty() && intValue(stored) != 0);
    sw->accessibilityLabel = "背景音乐";
    sw->addTarget(self(), &Kp_PersonController::switchClick, UIControlEventValueChanged);
    cell->contentView()->addSubview(sw);
  }
  return cell;
}

void Kp_PersonController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                           const NSIndexPath& indexPath) {
  auto nav = navigationController();
  // Rows 0 and 5 fall to default and do nothing when chosen; the switch itself handles row 0.
  switch (indexPath.row()) {
    case 1:
      if (nav) nav->pushViewController(DetailUserInfoViewController::initWithNibName("DetailUserInfoViewController"), true);
      break;
    case 2: {
      // The box is shown and hidden straight away, then the image disk cache is cleared and
      // success is shown.
      auto hud = ProgressHUD::showHUDAddedTo(view(), true);
      hud->setLabelText("正在清除");
      hud->hide(true);
      ImageCache::shared().clearDisk();
      ProgressHUD_Toast::showSuccess("清除完成");
      break;
    }
    case 3: {
      auto web = Kp_UIWebViewController::initWithNibName("Kp_UIWebViewController");
      // The about page lives under the configured API host, at "/CMS/About".
      web->url = webBaseURL() + "/CMS/About";
      web->setTitle("关于我们");
      if (nav) nav->pushViewController(web, true);
      break;
    }
    case 4:
      if (nav) nav->pushViewController(Kp_SuggetViewController::initWithNibName("Kp_SuggetViewController"), true);
      break;
    default:
      break;
  }
}

void Kp_PersonController::switchClick(const std::shared_ptr<UISwitch>& sender) {
  if (!sender) return;
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Stored as "1" or "0", which tableView_cellForRowAtIndexPath reads back to set the switch.
  defaults.setObject(sender->isOn() ? "1" : "0", "switchs");
  defaults.synchronize();
  NSNotificationCenter::defaultCenter().postNotificationName("modifyaudioplay");
}

void Kp_PersonController::setAudioPlay() {
  // Reloading row 0 rebuilds its cell with a new switch that reads the stored value.
  if (tableView) tableView->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0)}, UITableViewRowAnimation::None);
}

void Kp_PersonController::resetNicknames() {
  datadict = KpUserRecord::stored();
  nameLable->setText(KpUserRecord::displayName(datadict));
}

// ---- Avatar

void Kp_PersonController::showSelectImageView() {
  // actionSheet_clickedButtonAtIndex maps index 0 to the camera and index 1 to the album.
  auto sheet = UIActionSheet::initWithTitle("修改头像", std::static_pointer_cast<UIActionSheetDelegate>(self()),
                                            "取消", "", {"拍照", "相册"});
  sheet->showInView(view());
}

void Kp_PersonController::actionSheet_clickedButtonAtIndex(UIActionSheet&, long buttonIndex) {
  if (buttonIndex == 0) goToCameraImagePickerView();
  if (buttonIndex == 1) gotoImagePicker();
}

void Kp_PersonController::showDeniedAlert(const std::string& message) {
  auto alert = UIAlertView::initWithTitle("温馨提示", message,
                                          std::static_pointer_cast<UIAlertViewDelegate>(self()),
                                          "取消", {"设置"});
  alert->show();
}

void Kp_PersonController::goToCameraImagePickerView() {
  // A device without a usable camera gets an alert instead of a picker that cannot work.
  if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
    UIAlertView::initWithTitle("温馨提示", "没有摄像头或摄像头不可用", {}, "确定")->show();
    return;
  }
  // Only an explicit denial stops here; any other status goes on to the picker.
  if (AVCaptureAuthorization::authorizationStatusForMediaType(AVMediaTypeVideoName) == AVAuthorizationStatus::Denied) {
    showDeniedAlert("您已禁止摄像头权限，请在设置->隐私->相机 中打开权限");
    return;
  }
  presentPicker(UIImagePickerControllerSourceType::Camera);
}

void Kp_PersonController::gotoImagePicker() {
  // Only an explicit denial stops here; any other status opens the album picker.
  if (PHPhotoLibrary::authorizationStatus() == PHAuthorizationStatus::Denied) {
    showDeniedAlert("您已禁止摄像头权限，请在设置->隐私->照片 中打开权限");
    return;
  }
  presentPicker(UIImagePickerControllerSourceType::PhotoLibrary);
}

void Kp_PersonController::presentPicker(UIImagePickerControllerSourceType source) {
  auto picker = UIImagePickerController::create();
  picker->sourceType = source;
  picker->mediaTypes = {"public.image"};
  // Editing is allowed so the picker can return an edited image, which the finish handler prefers.
  picker->allowsEditing = true;
  picker->delegate = std::static_pointer_cast<UIImagePickerControllerDelegate>(self());
  presentViewController(picker, true);
}

void Kp_PersonController::imagePickerController_didFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                              const UIImagePickerInfo& info) {
  // The edited image wins. Without one the original is used, and with neither nothing is uploaded.
  auto edited = info.editedImage ? info.editedImage : info.originalImage;
  NSLog("info   " + info.mediaType + " " + info.referencePath);
  std::weak_ptr<Kp_PersonController> weak = self();
  // The upload starts only after the picker is dismissed, and only if this screen still exists.
  picker.dismissViewControllerAnimated(true, [weak, edited] {
    auto self = weak.lock();
    if (!self || !edited) return;
    self->upLoadUserLogoWithImage(KpUtil_Image::reSizeImage(edited, CGSizeMake(200, 200)));
  });
}

void Kp_PersonController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

void Kp_PersonController::upLoadUserLogoWithImage(const std::shared_ptr<UIImage>& image) {
  // The image is encoded as full-quality JPEG, then Base64, and sent in the "Avatar" field.
  const std::string jpeg = UIImageJPEGRepresentation(image, 1.0);
  const Value fields{{"Avatar", Base64::encode(jpeg)}};
  std::weak_ptr<Kp_PersonController> weak = self();
  // Avatars go one at a time with the other edits of the record: the last picked is the last the
  // server keeps, and its reply the last shown. The stored record follows each reply even when
  // this screen has gone meanwhile, so the menu and the next visit show the same avatar.
  KpAccountEdits::updateAvatar(fields, [weak](KpAccountEdits::Outcome outcome, const Value& record) {
    // Any outcome other than Saved shows nothing.
    if (outcome != KpAccountEdits::Outcome::Saved) return;
    if (auto self = weak.lock()) {
      self->datadict = record;
      // The avatar reloads from the URL in the returned record, not from the picked image.
      WebImage::setImageWithURL(self->headView, stringValue(valueFor(record, "Avatar")), UIImage::imageNamed("userIcon"));
    }
    ProgressHUD_Toast::showSuccess("修改头像成功");
  });
}
