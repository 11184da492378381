/*
 * Lists knowledge points, each with a number, a name and a rate, in a table made by a registered
 * nib builder. viewDidAppear asks only while dataarray is empty and no request is out; a
 * successful reply replaces dataarray and reloads the table. Choosing a point pushes
 * KpShowMyEasyErrorViewController with that point as its error.
 */
#include "errorbook/MyEasyErrorKonwLedgeViewController.h"

#include "Lib/audio/KpScreenSound.h"
#include "errorbook/KpErrorBookScreens.h"
#include "errorbook/KpShowMyEasyErrorViewController.h"
#include "errorbook/MyEasyErrorTableViewCell.h"
#include "network/KpNetwork.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

// Registers the cell nib first, then this screen's nib once. The builder places the card picture
// 10 from the sides and 74 from the top, and the table 10 further inside the card on every side
// (20, 84, width - 40, height - 104).
void MyEasyErrorKonwLedgeViewController::registerNib() {
  MyEasyErrorTableViewCell::registerNib();
  if (UINib::hasNib("MyEasyErrorKonwLedgeViewController")) return;
  UINib::registerNib("MyEasyErrorKonwLedgeViewController", [](const std::shared_ptr<void>& owner) {
    auto vc = std::static_pointer_cast<MyEasyErrorKonwLedgeViewController>(owner);
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto root = KpErrorBookScreens::nibRoot();
    auto card = UIImageView::withImage(UIImage::imageNamed("006"));
    card->setFrame(CGRectMake(10, 74, screen.size.width - 20, screen.size.height - 84));
    root->addSubview(card);
    auto table = UITableView::create(CGRectMake(20, 84, screen.size.width - 40, screen.size.height - 104));
    table->setBackgroundColor(UIColor::clearColor());
    root->addSubview(table);
    // Without an owner the table is built but not bound, and viewDidLoad then skips its setup.
    if (vc) vc->maintable = table;
    return std::vector<std::shared_ptr<UIView>>{root};
  });
}

std::shared_ptr<MyEasyErrorKonwLedgeViewController> MyEasyErrorKonwLedgeViewController::initWithNibName(
    const std::string&) {
  return KpErrorBookScreens::fromNib<MyEasyErrorKonwLedgeViewController>();
}

void MyEasyErrorKonwLedgeViewController::loadView() {
  KpErrorBookScreens::loadNibView(*this, "MyEasyErrorKonwLedgeViewController");
}

void MyEasyErrorKonwLedgeViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  setTitle("我的易错知识点");
  KpErrorBookScreens::setBackButton(self, 50);
  if (maintable) {
    maintable->setTableHeaderView(UIView::create(CGRectZero));
    maintable->setTableFooterView(UIView::create(CGRectZero));
    maintable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    maintable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  }
  dataarray.clear();
}

void MyEasyErrorKonwLedgeViewController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void MyEasyErrorKonwLedgeViewController::viewDidAppear(bool animated) {
  UIViewController::viewDidAppear(animated);
  // Asked only while the list is empty: a reply with no points, or a refused one, means another
  // request at the next appearance; once the list is filled, later appearances do not refresh it.
  if (!dataarray.empty() || requests_.onItsWay("points")) return;
  auto ticket = requests_.start("points");
  std::weak_ptr<MyEasyErrorKonwLedgeViewController> weak = self();
  // Weak capture: a reply that arrives after the screen is gone is dropped.
  KpNetwork::POSTWithURL("/Examination/ShowKnowledgePointCategoryErrorSet", Value::object(), ticket.guard([weak](const Value& reply) {
    auto s = weak.lock();
    if (!s) return;
    // A refused reply keeps the list as it was.
    if (!KpReply::succeeded(reply, KpReply::Reading::IsOne)) return;
    s->dataarray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& point : data) s->dataarray.push_back(KpEasyError::initWithDict(point));
    }
    if (s->maintable) s->maintable->reloadData();
  }));
}

void MyEasyErrorKonwLedgeViewController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

// Gives the rate's integer reading with a percent sign; a reading of 37 gives "37%".
std::string MyEasyErrorKonwLedgeViewController::percentText(const Value& rate) {
  return std::to_string(static_cast<long>(intValue(rate))) + "%";
}

long MyEasyErrorKonwLedgeViewController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(dataarray.size());
}

double MyEasyErrorKonwLedgeViewController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                             const NSIndexPath&) {
  return 55;
}

std::shared_ptr<UITableViewCell> MyEasyErrorKonwLedgeViewController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyEasyErrorTableViewCell>(tableView->dequeueReusableCellWithIdentifier("easyerrorcell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("MyEasyErrorTableViewCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<MyEasyErrorTableViewCell>(views.front());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "easyerrorcell");
  const auto row = static_cast<std::size_t>(indexPath.row());
  cell->setBackgroundColor(UIColor::clearColor());
  // The number is the 1-based row, so row 0 shows "1", and it is set even for a row past the list.
  cell->number->setText(std::to_string(indexPath.row() + 1));
  // Name and rate are set only for rows in range; otherwise a reused cell keeps its old text.
  if (row < dataarray.size()) {
    cell->des->setText(KpErrorBookScreens::shown(dataarray[row].knowledgename));
    cell->percent->setText(percentText(dataarray[row].rate));
  }
  return cell;
}

void MyEasyErrorKonwLedgeViewController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                                           const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row());
  if (row >= dataarray.size()) return;
  auto hub = KpShowMyEasyErrorViewController::initWithNibName("KpShowMyEasyErrorViewController");
  // The chosen point is stored on the new screen before that screen is pushed.
  hub->error = dataarray[row];
  if (auto nav = navigationController()) nav->pushViewController(hub, true);
}
