/*
 * Shows the knowledge modules of one unit as a table. viewDidLoad builds the back button, the
 * title and the table, then calls loadData. The reply fills KnowledgeArry and adds one icon per
 * row to imgArry before the table reloads. The table callbacks read both lists by row index.
 * Selecting a row pushes the task-item slot with that module and the whole list. unitId and where
 * must be set before the view loads, because the request and the pushed values read them.
 */
#include "study/KpZKnowledgeModuleList.h"

#include "classify/UIViewController_BackgroundImage.h"
#include "network/KpNetwork.h"
#include "support/KpScreenOpener.h"
#include "study/KpZKnowCell.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "network/KpReply.h"

void KpZKnowledgeModuleList::viewWillAppear(bool) {
  // The base class's step is not run.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void KpZKnowledgeModuleList::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The nib is registered before any row is asked for, so cellForRow can load it.
  KpZKnowCell::registerNib();
  // Both lists start empty, so the table shows no rows until a reply arrives.
  KnowledgeArry = Value::array();
  imgArry.clear();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  navigationItem()->title = "模块选择";
  if (auto nav = navigationController()) nav->navigationBar()->titleTextAttributes.foregroundColor = UIColor::whiteColor();
  // Nothing in this screen shows the tab bar again.
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  // The controller's shared self is the target of the back button and the table's delegate and
  // data source.
  auto self = this->self();
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpZKnowledgeModuleList::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  const CGSize s = UIScreen::mainScreen().bounds().size;
  // The table starts 40 points down and 10 points in from each side. Its width, 20 less than the
  // screen, is the width the cell nib uses.
  tableView = UITableView::create(CGRectMake(10, 40, s.width - 20, s.height - 40), UITableViewStyle::Plain);
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  // A clear colour and no background view let the screen's background image show through the rows.
  tableView->setBackgroundView(nullptr);
  view()->addSubview(tableView);
  loadData();
}

void KpZKnowledgeModuleList::loadData() {
  // The reply handler holds only a weak reference, so a request still on its way does not keep a
  // closed list alive.
  std::weak_ptr<KpZKnowledgeModuleList> weak = self();
  KpNetwork::GETWithURL("/TextBook/KnowledgeModuleList", Value{{"TextBookUnitId", unitId}},
                        requests_.start("modules").guard([weak](const Value& reply) {
    auto self = weak.lock();
    // A failed or late reply leaves the list and icons that are already shown.
    if (!self || !KpReply::succeeded(reply)) return;
    const Value& data = valueFor(reply, "data");
    // A data field that is not an array gives an empty list, not rows of an unexpected shape.
    self->KnowledgeArry = data.is_array() ? data : Value::array();
    // One icon per row, "model1.png" for the first.
    self->imgArry.clear();
    // The counter is one-based, so row r-1 gets "model<r>.png". For example, three modules get
    // model1, model2 and model3 for rows 0 to 2.
    for (std::size_t r = 1; r <= self->KnowledgeArry.size(); ++r) {
      self->imgArry.push_back(UIImage::imageNamed("model" + std::to_string(r) + ".png"));
    }
    self->tableView->reloadData();
  }));
}

void KpZKnowledgeModuleList::doBack() {
  // Without a navigation controller the back button does nothing.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long KpZKnowledgeModuleList::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // There is only one section, so the section index is ignored.
  return static_cast<long>(KnowledgeArry.size());
}

std::shared_ptr<UITableViewCell> KpZKnowledgeModuleList::tableView_cellForRowAtIndexPath(
    const std::shared_ptr<UITableView>& table, const NSIndexPath& indexPath) {
  // Cells are dequeued by the nib's name. A new one comes from the nib only when none can be
  // reused.
  auto cell = std::dynamic_pointer_cast<KpZKnowCell>(table->dequeueReusableCellWithIdentifier("KpZKnowCell"));
  if (!cell) {
    auto views = UINib::loadNibNamed("KpZKnowCell", self());
    // The nib's factory returns a single view, the cell itself.
    if (!views.empty()) cell = std::dynamic_pointer_cast<KpZKnowCell>(views.back());
  }
  // If the nib gives no KpZKnowCell, a plain cell is returned, and it shows no module.
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "KpZKnowCell");
  cell->setBackgroundColor(UIColor::clearColor());
  const std::size_t row = static_cast<std::size_t>(indexPath.row());
  // A row past the list returns the cell unfilled, possibly still holding an earlier row's text.
  if (row >= KnowledgeArry.size()) return cell;
  if (auto label = cell->modleLbl.lock()) label->setText(stringValue(valueFor(KnowledgeArry[row], "Name")));
  // A row without an icon clears the image, so a reused cell does not keep another row's picture.
  if (auto icon = cell->picImg.lock()) icon->setImage(row < imgArry.size() ? imgArry[row] : nullptr);
  return cell;
}

void KpZKnowledgeModuleList::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                              const NSIndexPath& indexPath) {
  const std::size_t row = static_cast<std::size_t>(indexPath.row());
  // A selection beyond the list is ignored.
  if (row >= KnowledgeArry.size()) return;
  // The pushed slot receives bType "3", the unit, where, the chosen module's KnowledgeModule
  // value, the iSSuiYiXue flag set to true, and the full module list.
  KpScreenOpener::pushSlot(*this, "KpTaskItemController",
                           Value{{"bType", "3"},
                                 {"textBookUnitId", unitId},
                                 {"where", where},
                                 {"knowledgeModule", valueFor(KnowledgeArry[row], "KnowledgeModule")},
                                 {"iSSuiYiXue", true},
                                 {"dataSource", KnowledgeArry}});
}
