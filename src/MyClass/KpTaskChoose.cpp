/*
 * Loads one unit's teaching tasks into a table and, for a teacher, the class's existing tasks into
 * `heldTaskIds`. Each cell's tick button is stored weakly in `btnArray` at its row. Selection
 * toggles these buttons, and `clickOkChoose` later reads them back to decide what to send. A
 * teacher's confirm saves the new tasks; a pupil's starts a challenge. Requests run under the
 * `requests_` keys "tasks", "held", "save" and "leave". "leave" is dropped when the screen
 * disappears, so a late save no longer navigates.
 */
#include "MyClass/KpTaskChoose.h"

#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpTaskChooseCell.h"
#include "Lib/audio/KpScreenSound.h"
#include "classify/KpFitText.h"
#include "classify/ProgressHUD_Toast.h"
#include "classify/UIViewController_BackgroundImage.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "progresshud/ProgressHUD.h"
#include "support/KpScreenOpener.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBar.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "network/KpReply.h"

namespace {

// Reads a stored default as text; `classId` and "StudentId" both come from here.
std::string defaultText(const std::string& key) {
  return stringValue(NSUserDefaults::standardUserDefaults().objectForKey(key));
}

}  // namespace

void KpTaskChoose::viewDidLoad() {
  UIViewController::viewDidLoad();
  const CGSize s = UIScreen::mainScreen().bounds().size;
  auto self = this->self();
  classId = defaultText("classId");
  btnArray.clear();
  UIViewController_BackgroundImage::setBackgroundImage(*this, "back_02");
  setTitle("任务选择");
  if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
  auto ok = UIBarButtonItem::initWithTitle("确定", UIBarButtonItemStyle::Plain,
                                           UIBarButtonItem::Action(self, &KpTaskChoose::clickOkChoose));
  ok->tintColor = UIColor::whiteColor();
  navigationItem()->rightBarButtonItem = ok;
  auto back = UIButton::buttonWithType(UIButtonType::Custom);
  back->setFrame(CGRectMake(0, 0, 30, 30));
  back->setBackgroundImage(UIImage::imageNamed("14.png"), UIControlStateNormal);
  back->addTarget(self, &KpTaskChoose::doBack, UIControlEventTouchUpInside);
  navigationItem()->leftBarButtonItem = UIBarButtonItem::initWithCustomView(back);
  tableView = std::make_shared<UITableView>(CGRectMake(10, 20, s.width - 20, s.height), UITableViewStyle::Plain);
  tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(UIColor::clearColor());
  tableView->setBackgroundView(nullptr);
  // The inset adjustment puts the rows below the navigation bar; the table reaches 20 points
  // below the screen, so the last row needs that much more room to scroll into view.
  tableView->setContentInset(UIEdgeInsets{0, 0, 20, 0});
  view()->addSubview(tableView);
  std::weak_ptr<KpTaskChoose> weak = self;
  // Asks for the unit's tasks. A refusal shows a fixed message and leaves the list as it was.
  KpNetwork::GETWithURL("/TextBook/GetTeachingTaskList", Value{{"TextBookUnitId", bookUnitId}, {"Type", Type}},
                        requests_.start("tasks").guard([weak](const Value& reply) {
                          auto s = weak.lock();
                          if (!s) return;
                          if (!KpReply::succeeded(reply)) {
                            ProgressHUD_Toast::showError("该单元下没有任务");
                            return;
                          }
                          const Value& data = valueFor(reply, "data");
                          // Data that is not an array gives an empty list rather than keeping old
                          // rows.
                          s->taskArry = data.is_array() ? data : Value::array();
                          s->tableView->reloadData();
                        }));
  // Only a teacher's rows carry held marks, so only a teacher asks for them.
  if (KpMyClassPage::isTeacher()) loadHeldTasks();
}

void KpTaskChoose::loadHeldTasks() {
  // Without a class id nothing is asked, and no row is marked.
  if (classId.empty()) return;
  std::weak_ptr<KpTaskChoose> weak = weakSelf();
  auto ticket = requests_.start("held");
  KpNetwork::GETWithURL("/Teacher/ClassTaskList", Value{{"ClassId", classId}}, ticket.guard([weak](const Value& reply) {
    auto self = weak.lock();
    // Without an answer the rows stay as they are: the server still refuses a task sent twice.
    if (!self || reply.is_null()) return;
    // A class without tasks is refused ("该班级还未添加任务"): it holds none.
    std::set<std::string> held;
    const Value& data = valueFor(reply, "data");
    if (KpReply::succeeded(reply) && data.is_array()) {
      for (const auto& task : data) {
        const std::string id = stringValue(valueFor(task, "TeachingTaskId"));
        if (!id.empty()) held.insert(id);
      }
    }
    // The set is replaced, not merged, so a task that has left the class's list loses its mark.
    self->heldTaskIds = std::move(held);
    self->tableView->reloadData();
  }));
}

bool KpTaskChoose::isHeld(std::size_t row) const {
  // A row past the task list is never held.
  return row < taskArry.size() && heldTaskIds.count(stringValue(valueFor(taskArry[row], "TeachingTaskId"))) > 0;
}

void KpTaskChoose::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  // The player is kept in a field so that it outlives this call.
  player = KpScreenSound::play("ui_click_in");
}

void KpTaskChoose::viewWillDisappear(bool animated) {
  UIViewController::viewWillDisappear(animated);
  // A save ending after the chooser was left no longer takes the teacher anywhere.
  requests_.drop("leave");
}

void KpTaskChoose::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long KpTaskChoose::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  return static_cast<long>(taskArry.size());
}

// A fixed 73 points, the same height `cellForRow` gives a new cell's frame.
double KpTaskChoose::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) { return 73; }

std::shared_ptr<UITableViewCell> KpTaskChoose::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                               const NSIndexPath& ip) {
  // Every row keeps its own cell, so a tick stays with its row.
  const std::string identifier = "Cell" + std::to_string(ip.section()) + std::to_string(ip.row());
  auto cell = std::dynamic_pointer_cast<KpTaskChooseCell>(tv->dequeueReusableCellWithIdentifier(identifier));
  if (!cell) {
    // The row's size first, so that the views are made to it.
    cell = std::make_shared<KpTaskChooseCell>(UITableViewCellStyle::Subtitle, identifier);
    cell->setFrame(CGRectMake(0, 0, tv->width(), 73));
    cell->makeView();
  }
  cell->setBackgroundColor(UIColor::clearColor());
  cell->selectionStyle = UITableViewCellSelectionStyle::None;
  const auto row = static_cast<std::size_t>(ip.row());
  auto tick = cell->btn.lock();
  if (tick) tick->setTag(static_cast<int>(row) + 100);
  // The array grows to reach this row. Rows not yet shown keep empty weak pointers, which later
  // loops skip.
  if (btnArray.size() <= row) btnArray.resize(row + 1);
  btnArray[row] = tick;
  if (auto name = cell->nameLbl.lock()) {
    name->setText(row < taskArry.size() ? stringValue(valueFor(taskArry[row], "Name")) : "");
    name->setFont(UIFont::systemFontOfSize(12));
    // Lines break between words (and between Chinese characters), never inside an English word.
    KpFitText::shrink(*name, 9);
  }
  // A pupil's rows are never shown as held.
  cell->setHeld(KpMyClassPage::isTeacher() && isHeld(row));
  std::weak_ptr<KpTaskChoose> weak = self();
  std::weak_ptr<UITableView> weakTable = tv;
  // A tap on the tick runs the same code as selecting the row, using the row's index path.
  cell->block = [weak, weakTable, ip](int) {
    auto self = weak.lock();
    auto table = weakTable.lock();
    if (self && table) self->tableView_didSelectRowAtIndexPath(table, ip);
  };
  return cell;
}

void KpTaskChoose::tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) {
  const auto row = static_cast<std::size_t>(ip.row());
  if (row >= taskArry.size()) return;
  // The tick may be gone; the row's task id is still recorded below.
  auto tick = row < btnArray.size() ? btnArray[row].lock() : nullptr;
  if (KpMyClassPage::isTeacher()) {
    // A task the class has stays as it is.
    if (isHeld(row)) return;
    // A teacher toggles any number of ticks independently.
    if (tick) tick->setSelected(!tick->isSelected());
  } else {
    // A pupil has one pick: every known tick is cleared before this row's is set.
    for (const auto& b : btnArray) {
      if (auto button = b.lock()) button->setSelected(false);
    }
    if (tick) tick->setSelected(true);
  }
  // Records the last row tapped, even when a teacher has just unticked it. For a teacher it only
  // has to be non-empty for a save to start.
  TeachingTaskId = stringValue(valueFor(taskArry[row], "TeachingTaskId"));
}

void KpTaskChoose::clickOkChoose() {
  if (!KpMyClassPage::isTeacher()) {
    // A pupil needs both a picked task and a classmate id; the challenge screen opens with type
    // "1".
    const std::string opponent = defaultText("StudentId");
    if (TeachingTaskId.empty() || opponent.empty()) {
      ProgressHUD_Toast::showError("选择任务不能为空");
      return;
    }
    KpScreenOpener::pushSlot(*this, "KpZTrainingViewController",
                             Value{{"type", "1"}, {"toUserId", opponent}, {"teachingTaskId", TeachingTaskId}});
    return;
  }
  // A teacher's confirm does nothing while a save is on its way, before any row is tapped, or
  // without a class.
  if (requests_.onItsWay("save") || TeachingTaskId.empty() || classId.empty()) return;
  std::string ids;
  // Collects the ticked rows that are not held. Example: rows 0 and 2 ticked with ids "a" and "c"
  // build "|a|c", and the erase below makes it "a|c".
  for (std::size_t row = 0; row < btnArray.size() && row < taskArry.size(); ++row) {
    auto tick = btnArray[row].lock();
    if (tick && tick->isSelected() && !isHeld(row)) ids += "|" + stringValue(valueFor(taskArry[row], "TeachingTaskId"));
  }
  if (ids.empty()) {
    // Rows were ticked and all unticked again.
    ProgressHUD_Toast::showError("选择任务不能为空");
    return;
  }
  ids.erase(0, 1);
  // The class id is read from the defaults again just before sending.
  classId = defaultText("classId");
  auto ticket = requests_.start("save");
  // "leave" starts alongside the save. Leaving the screen drops it, and the success reply then
  // stays on the current screen.
  auto leave = requests_.start("leave");
  ProgressHUD::showHUDAddedTo(view(), true);
  std::weak_ptr<KpTaskChoose> weak = weakSelf();
  KpNetwork::POSTWithURL(
      "/Teacher/SaveClassTask", Value{{"TeachingTaskId", ids}, {"ClassId", classId}},
      ticket.guard([weak, leave](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        if (!KpReply::succeeded(reply)) {
          ProgressHUD_Toast::showError(valueFor(reply, "message"));
          // The class may have got tasks meanwhile (another device): the marks follow.
          self->loadHeldTasks();
          return;
        }
        // On success the teacher goes back to the second controller of the stack, but only while
        // "leave" is live and the stack holds more than one controller.
        auto nav = self->navigationController();
        if (!leave.live() || !nav || nav->viewControllers().size() <= 1) return;
        nav->popToViewController(nav->viewControllers()[1], true);
      }),
      ticket.guard([weak](const Value&, const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        ProgressHUD::hideAllHUDsForView(self->view(), true);
        // Without a reply the tasks may have been saved: the marks show what the class has.
        self->loadHeldTasks();
      }));
}
