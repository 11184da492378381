/*
 * Lists the days with wrong answers in a grouped table laid on a card panel, with this controller
 * as the table's data source and delegate. viewDidLoad clears errorArray and sends the request
 * before any view is built. The reply refills errorArray from the reply's data array and reloads
 * the table once it exists. Each row shows a day's time and wrong count, and choosing a row pushes
 * that day's question list, handing it the time as text.
 */
#include "errorbook/Kp_ErrorBookController.h"

#include "Lib/audio/KpScreenSound.h"
#include "errorbook/KpErrorBookScreens.h"
#include "errorbook/KpErrorCell.h"
#include "errorbook/Kp_MyDetailErrorBookViewController.h"
#include "network/KpNetwork.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void Kp_ErrorBookController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  view()->setBackgroundColor(UIColor::whiteColor());
  setTitle("我的错题库");
  KpErrorBookScreens::setBackButton(self, 32);
  errorArray.clear();
  // Sent before the table is made: a reply that comes first still fills errorArray, which the
  // table reads when it first loads.
  requestDays();

  const CGSize screen = UIScreen::mainScreen().bounds().size;
  auto background = UIImageView::withImage(UIImage::imageNamed("back_02"));
  background->setFrame(view()->bounds());
  view()->addSubview(background);
  // The panel sits 20 in from each side and 84 from the top: on a 375 by 667 screen it is 335 by
  // 563.
  auto panel = UIView::create(CGRectMake(20, 84, screen.width - 40, screen.height - 104));
  auto card = UIImageView::withImage(UIImage::imageNamed("006"));
  card->setFrame(panel->bounds());
  panel->addSubview(card);
  table = UITableView::create(CGRectMake(10, 0, panel->width() - 20, panel->height()), UITableViewStyle::Grouped);
  table->setBackgroundColor(UIColor::clearColor());
  table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  panel->addSubview(table);
  view()->addSubview(panel);
}

void Kp_ErrorBookController::requestDays() {
  auto ticket = requests_.start("days");
  std::weak_ptr<Kp_ErrorBookController> weak = self();
  // Only a weak reference is captured, so a reply arriving after the controller is gone changes
  // nothing.
  KpNetwork::POSTWithURL("/Examination/ShowErrorSet", Value::object(), ticket.guard([weak](const Value& reply) {
    auto s = weak.lock();
    if (!s) return;
    // The reply's envelope is not tested: whatever array `data` holds is the list.
    s->errorArray.clear();
    const Value& data = valueFor(reply, "data");
    if (data.is_array()) {
      for (const auto& day : data) s->errorArray.push_back(KpError::initWithDictionary(day));
    }
    if (s->table) s->table->reloadData();
  }));
}

void Kp_ErrorBookController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
}

void Kp_ErrorBookController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

// The section argument is ignored: the table has one list of days.
long Kp_ErrorBookController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(errorArray.size());
}

std::shared_ptr<UITableViewCell> Kp_ErrorBookController::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& tableView, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<KpErrorCell>(tableView->dequeueReusableCellWithIdentifier("cell"));
  // With no reusable cell, the cell nib is registered and loaded by hand; if that still yields no
  // KpErrorCell, a plain cell with no text is returned.
  if (!cell) {
    KpErrorCell::registerNib();
    auto views = UINib::loadNibNamed("KpErrorCell");
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpErrorCell>(views.front());
  }
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
  const auto row = static_cast<std::size_t>(indexPath.row());
  // A row past the list leaves the labels as they were, which on a reused cell means the previous
  // day's text.
  if (row < errorArray.size()) {
    cell->timeLabel->setText(KpErrorBookScreens::shown(errorArray[row].errorTime));
    cell->countLabel->setText(errorArray[row].errorCount);
  }
  cell->setBackgroundColor(UIColor::clearColor());
  return cell;
}

void Kp_ErrorBookController::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>& tableView,
                                                               const NSIndexPath& indexPath) {
  tableView->deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<std::size_t>(indexPath.row());
  if (row >= errorArray.size()) return;
  auto day = Kp_MyDetailErrorBookViewController::initWithNibName("Kp_MyDetailErrorBookViewController");
  // The day's time goes over as shown text; the detail screen posts it back as ErrorDateTime to
  // fetch that day's questions.
  day->errorDateTime = KpErrorBookScreens::shown(errorArray[row].errorTime);
  if (auto nav = navigationController()) nav->pushViewController(day, true);
}
