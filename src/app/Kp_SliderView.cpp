/*
 * Builds the side menu: a header with avatar, name and energy taken from the "KpuserInfo" user
 * default, above a six-row table. The view is its own table delegate and data source. Row taps go
 * to the weak delegate by index, and an avatar tap is sent as row 4. sharedInstance holds one menu
 * for the process, unsubscribing and detaching the previous one. The three change notifications
 * reread the stored record and refresh the matching part of the header.
 */
#include "app/Kp_SliderView.h"

#include "support/KpUserRecord.h"
#include "app/Kp_SliderCell.h"
#include "classify/UIColor_Hex.h"
#include "foundation/Log.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "net/WebImage.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITapGestureRecognizer.h"
#include "classify/KpLayout.h"

namespace {

std::shared_ptr<Kp_SliderView>& held() {
  // A function-local static, so the holder exists from its first use.
  static std::shared_ptr<Kp_SliderView> menu;
  return menu;
}

struct Row {
  const char* image;
  const char* title;
};
// The array index is the row number that the delegate's sliderDidselected switches on.
const Row kRows[Kp_SliderView::kRowCount] = {{"2", "学习统计"},          {"3", "易错知识点"}, {"4", "我的错题库"},
                                             {"menu_help", "帮助中心"}, {"ic_menu_p", "个人中心"}, {"8", "退出登录"}};

using KpLayout::bottom;
double right(const std::shared_ptr<UIView>& v) { return v->x() + v->width(); }

}  // namespace

Kp_SliderView::~Kp_SliderView() = default;

std::shared_ptr<Kp_SliderView> Kp_SliderView::sharedInstance(CGRect frame) {
  if (auto old = held()) {
    auto& center = NSNotificationCenter::defaultCenter();
    // Removes the old menu's observers by the names observe registered, then detaches it, so only
    // the new menu reacts to changes.
    for (const char* name : {"AvatarChanged", "EnergyChanged", "NicknameChanged"}) center.removeObserver(old.get(), name);
    old->removeFromSuperview();
    held().reset();
  }
  auto menu = std::make_shared<Kp_SliderView>(frame);
  // Subscribing happens once the menu is shared, since observe registers self().
  menu->observe();
  held() = menu;
  return menu;
}

std::shared_ptr<Kp_SliderView> Kp_SliderView::current() { return held(); }

void Kp_SliderView::observe() {
  auto self = this->self();
  std::weak_ptr<Kp_SliderView> weak = self;
  auto& center = NSNotificationCenter::defaultCenter();
  auto on = [&](const char* name, void (Kp_SliderView::*handler)()) {
    center.addObserver(std::weak_ptr<const void>(self), name, [weak, handler](const NSNotification&) {
      if (auto s = weak.lock()) ((*s).*handler)();
    });
  };
  on("AvatarChanged", &Kp_SliderView::resetAvatar);
  on("EnergyChanged", &Kp_SliderView::resetEnergy);
  on("NicknameChanged", &Kp_SliderView::resetNickname);
}

void Kp_SliderView::takeUserRecord() {
  // The record is reread on every refresh. A missing or non-object value becomes an empty object,
  // so lookups find nothing.
  datadict = NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo");
  if (!datadict.is_object()) datadict = Value::object();
}

std::string Kp_SliderView::displayName() const { return KpUserRecord::displayName(datadict); }

void Kp_SliderView::setupheadView() {
  const CGRect screen = UIScreen::mainScreen().bounds();
  const double w = width();
  auto self = this->self();
  takeUserRecord();

  // 1. The round avatar.
  imageView = UIImageView::create(CGRectMake(32, 46, 53, 53));
  imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
  imageView->setImage(UIImage::imageNamed("0"));
  imageView->setClipsToBounds(true);
  imageView->setUserInteractionEnabled(true);
  // A radius of half the 53-high view, 26.5, makes the avatar round.
  imageView->layer()->setCornerRadius(imageView->height() / 2);
  imageView->accessibilityLabel = "头像";
  auto tap = UITapGestureRecognizer::initWithTarget(self, &Kp_SliderView::viewTapped);
  tap->cancelsTouchesInView = false;
  imageView->addGestureRecognizer(tap);
  // Loads the stored avatar before the view is added, replacing the "0" image set above.
  resetAvatar();
  addSubview(imageView);

  // 2. The name.
  const auto green = UIColor_Hex::colorWithHex("#538802");
  leftLable = UILabel::create(CGRectMake(right(imageView) + 15, imageView->y() + 10, 60, 20));
  leftLable->setTextColor(green);
  leftLable->setFont(UIFont::systemFontOfSize(12));
  leftLable->setText(displayName());
  // Narrows the 60-wide label to the width of its text.
  leftLable->setWidth(getWidthWithTitle(leftLable->text(), leftLable->font()));

  // 3. The coin and 4. the energy count.
  auto coin = UIImageView::create(CGRectMake(right(imageView) + 15, leftLable->y() + 15, 20, 20));
  coin->setImage(UIImage::imageNamed("coinz"));
  coin->setContentMode(UIViewContentMode::ScaleAspectFit);
  energyLabel = UILabel::create(CGRectMake(right(coin), leftLable->y() + 15, 40, 20));
  energyLabel->setTextColor(green);
  energyLabel->setFont(UIFont::systemFontOfSize(12));
  energyLabel->setText(":" + std::to_string(intValue(valueFor(datadict, "PowerCount"))));
  // Stretches the count to the menu's right edge.
  energyLabel->setWidth(w - right(coin));

  // 5.
  addSubview(leftLable);
  addSubview(coin);
  addSubview(energyLabel);

  // 6. The rows.
  const double top = bottom(imageView) + 20;
  // The table starts 20 below the avatar (46 + 53 + 20 = 119) and runs to the bottom of the
  // screen.
  tableView = UITableView::create(CGRectMake(0, top, screen.size.width, screen.size.height - top), UITableViewStyle::Plain);
  tableView->setDelegate(self);
  tableView->setDataSource(self);
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  addSubview(tableView);
}

void Kp_SliderView::resetAvatar() {
  takeUserRecord();
  if (!imageView) return;
  const std::string avatar = stringValue(valueFor(datadict, "Avatar"));
  auto placeholder = UIImage::imageNamed("userIcon");
  // With no stored avatar the placeholder is shown; otherwise the URL is loaded with the
  // placeholder passed along.
  if (avatar.empty()) {
    imageView->setImage(placeholder);
    return;
  }
  WebImage::setImageWithURL(imageView, avatar, placeholder);
}

void Kp_SliderView::resetNickname() {
  takeUserRecord();
  if (!leftLable) return;
  leftLable->setText(displayName());
  leftLable->setWidth(getWidthWithTitle(leftLable->text(), leftLable->font()));
}

void Kp_SliderView::resetEnergy() {
  takeUserRecord();
  const int count = intValue(valueFor(datadict, "PowerCount"));
  NSLog("-------" + std::to_string(count));
  if (energyLabel) energyLabel->setText("：" + std::to_string(count));
}

double Kp_SliderView::getWidthWithTitle(const std::string& title, const std::shared_ptr<UIFont>& font) {
  // The 1000-wide label is only a measuring aid; sizeToFit gives it the width of its text.
  auto label = UILabel::create(CGRectMake(0, 0, 1000, 0));
  label->setText(title);
  label->setFont(font);
  label->sizeToFit();
  return label->width();
}

void Kp_SliderView::viewTapped(const std::shared_ptr<UIGestureRecognizer>&) {
  // An avatar tap is reported as row 4, the same as selecting that row.
  if (auto d = delegate.lock()) d->sliderDidselected(NSIndexPath::indexPathForRow(4, 0));
}

long Kp_SliderView::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) { return kRowCount; }

double Kp_SliderView::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  return kRowHeight;
}

std::shared_ptr<UITableViewCell> Kp_SliderView::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                const NSIndexPath& indexPath) {
  // A new cell is made for every row, with an empty reuse identifier.
  auto cell = Kp_SliderCell::initWithStyle(UITableViewCellStyle::Default, "");
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  cell->setBackgroundColor(UIColor::clearColor());
  cell->imageView()->setContentMode(UIViewContentMode::ScaleAspectFit);
  const long row = indexPath.row();
  // A row outside the table gets a blank cell.
  if (row >= 0 && row < kRowCount) {
    cell->imageView()->setImage(UIImage::imageNamed(kRows[row].image));
    cell->textLabel()->setText(kRows[row].title);
  }
  return cell;
}

void Kp_SliderView::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& indexPath) {
  if (auto d = delegate.lock()) d->sliderDidselected(indexPath);
}
