/*
 * Lets the user pick a region by walking down a region tree, fetching one level per request. When
 * a reply to netWorkWithType arrives, it replaces regionArray, increments type (the depth shown)
 * and pushes the level onto lastRegionArray. The back button can then restore the level above
 * without asking again. Tapping a region with children fetches the next level. Tapping a leaf, or
 * any row's confirm button, stores the region and closes the screen. While the "level" request is
 * on its way, row taps and confirms are ignored.
 */
#include "study/KpZSelectAreaViewController.h"

#include "classify/ProgressHUD_Toast.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "study/KpZSelectionAreaCell.h"
#include "circleloading/CircleLoadingView.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

namespace {
// At depth 3, a region that still has children is not opened, and a toast says so.
constexpr int kDeepestLevel = 3;
}

void KpZSelectAreaViewController::registerNib() {
  // The cell nib is registered here too, so cellForRow can load it.
  KpZSelectionAreaCell::registerNib();
  if (UINib::hasNib("KpZSelectAreaViewController")) return;
  // The factory receives the owner passed to loadNibNamed. Only when that owner is present does
  // the table reach the controller and the back button get its action.
  UINib::registerNib("KpZSelectAreaViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<KpZSelectAreaViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    const double w = screen.size.width;
    auto root = UIView::create(screen);
    root->setBackgroundColor(UIColor::whiteColor());
    auto background = UIImageView::create(screen);
    background->setImage(UIImage::imageNamed("back_02"));
    root->addSubview(background);
    // The bar is an image view, so interaction is enabled to let the back button inside it receive
    // touches.
    auto bar = UIImageView::create(CGRectMake(0, 0, w, 64));
    bar->setImage(UIImage::imageNamed("nav"));
    bar->setUserInteractionEnabled(true);
    auto title = UILabel::create(CGRectMake(0, 20, w, 44));
    title->setText("选择地区");
    title->setTextColor(UIColor::whiteColor());
    title->setFont(UIFont::systemFontOfSize(18));
    title->setTextAlignment(NSTextAlignment::Center);
    bar->addSubview(title);
    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame(CGRectMake(12, 26, 32, 32));
    back->setImage(UIImage::imageNamed("left"), UIControlStateNormal);
    back->accessibilityLabel = "返回";
    bar->addSubview(back);
    root->addSubview(bar);
    auto table = UITableView::create(CGRectMake(0, 64, w, screen.size.height - 64), UITableViewStyle::Plain);
    root->addSubview(table);
    if (vc) {
      vc->tableView = table;
      back->addTarget(vc, &KpZSelectAreaViewController::areaLeftButtonClick, UIControlEventTouchUpInside);
    }
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

void KpZSelectAreaViewController::loadView() {
  registerNib();
  // The controller passes itself as the owner so the factory can set tableView and the back
  // button's target.
  auto views = UINib::loadNibNamed("KpZSelectAreaViewController", std::static_pointer_cast<void>(self()));
  // If the nib gives nothing, the default view is used, and tableView stays empty.
  if (views.empty()) return UIViewController::loadView();
  setView(views.front());
}

void KpZSelectAreaViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  // tableView is weak; the view hierarchy keeps the table alive.
  if (auto table = tableView.lock()) {
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    table->separatorColor = UIColor::clearColor();
    table->setBackgroundColor(UIColor::clearColor());
  }
  // Both lists start empty and type is still 0, so the first reply makes type 1.
  regionArray.clear();
  lastRegionArray.clear();
  // Level "1" with an empty region id asks for the top level of the tree.
  netWorkWithType("1", "");
}

void KpZSelectAreaViewController::netWorkWithType(const std::string& level, const std::string& regionId) {
  // Starting "level" makes loading() true, which blocks row taps and confirms and lets the back
  // button give this request up.
  auto ticket = requests_.start("level");
  CircleLoadingView::showInView(view(), "", true);
  std::weak_ptr<KpZSelectAreaViewController> weak = self();
  KpNetwork::GETWithURL(
      "/Region/List", Value{{"Type", level}, {"RegionId", regionId}},
      ticket.guard([weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        const Value& data = valueFor(reply, "data");
        std::vector<KpZAdress> level;
        // A null data field shows a toast and still installs an empty level. Any other value that
        // is not an array gives an empty level silently.
        if (data.is_null()) {
          ProgressHUD_Toast::showError("返回地址为空");
        } else if (data.is_array()) {
          for (const auto& r : data) level.push_back(KpZAdress::initWithDictionary(r));
        }
        // The new level replaces the shown one only now, so old rows never outlive their list.
        self->regionArray = level;
        if (auto table = self->tableView.lock()) table->reloadData();
        CircleLoadingView::hideInView(self->view(), true);
        // type counts the levels shown. It is 1 after the first reply and 2 after opening a region
        // with children.
        ++self->type;
        // The history always ends with the level now shown, which is what areaLeftButtonClick
        // relies on when it pops.
        self->lastRegionArray.push_back(self->regionArray);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // A failed request leaves the level, type and history unchanged.
        CircleLoadingView::hideInView(self->view(), true);
        ProgressHUD_Toast::showError("请求失败");
      }));
}

long KpZSelectAreaViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(regionArray.size());
}

std::shared_ptr<UITableViewCell> KpZSelectAreaViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpZSelectionAreaCell>(table->dequeueReusableCellWithIdentifier("cellID"));
  if (!cell) {
    // Loaded without an owner, because the cell's factory ignores it.
    auto views = UINib::loadNibNamed("KpZSelectionAreaCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZSelectionAreaCell>(views.front());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cellID");
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  cell->setBackgroundColor(UIColor::clearColor());
  const long row = indexPath.row();
  if (auto label = cell->adressLabel.lock()) {
    label->setText(row < static_cast<long>(regionArray.size()) ? regionArray[row].name.value_or("") : "");
  }
  if (auto enter = cell->enterButton.lock()) {
    // The tag carries the row, and enterButtonClick reads it back to know which region to confirm.
    enter->setTag(static_cast<int>(row));
    enter->addTarget(self(), &KpZSelectAreaViewController::enterButtonClick,
                     UIControlEventTouchUpInside);
  }
  return cell;
}

void KpZSelectAreaViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                     const NSIndexPath& indexPath) {
  const long row = indexPath.row();
  // While a level loads the rows on screen belong to the level being left.
  if (loading() || row < 0 || row >= static_cast<long>(regionArray.size())) return;
  const KpZAdress& region = regionArray[row];
  // A region without children is confirmed straight away.
  if (region.HasChild == 0) return confirm(row);
  // For example, at type 2 the next level is 3 and is fetched. At type 3 the next level would be
  // 4, so the toast is shown instead.
  const int next = type + 1;
  if (next > kDeepestLevel) {
    ProgressHUD_Toast::showError("已经最后一级");
    return;
  }
  // A region without an id is sent as an empty RegionId.
  netWorkWithType(std::to_string(next), region.regionId.value_or(""));
}

void KpZSelectAreaViewController::enterButtonClick(const std::shared_ptr<UIButton>& sender) {
  // A null sender, or a tap while a level loads, changes nothing.
  if (sender && !loading()) confirm(sender->tag());
}

void KpZSelectAreaViewController::confirm(long row) {
  if (row < 0 || row >= static_cast<long>(regionArray.size())) return;
  const KpZAdress region = regionArray[row];
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Both defaults are written before the screen closes and the notification is posted, so an
  // observer that reads them gets this choice.
  defaults.setObject(region.regionId.value_or(""), "regionCode");
  defaults.setObject(region.name.value_or(""), "adressName");
  dismissViewControllerAnimated(true);
  NSNotificationCenter::defaultCenter().postNotificationName("adressNetwork");
}

void KpZSelectAreaViewController::areaLeftButtonClick() {
  if (loading()) {
    // The level asked for is given up: its reply, when it comes, changes nothing.
    requests_.drop("level");
    CircleLoadingView::hideInView(view(), true);
  }
  // Above the top level, the screen goes back one level. For example, at type 2 the history holds
  // levels 1 and 2; popping leaves level 1 to be shown, with type 1.
  if (type > 1) {
    --type;
    lastRegionArray.pop_back();
    regionArray = lastRegionArray.back();
    if (auto table = tableView.lock()) table->reloadData();
    return;
  }
  // At the top level, or before any level has arrived, the screen is closed instead.
  dismissViewControllerAnimated(true);
}
