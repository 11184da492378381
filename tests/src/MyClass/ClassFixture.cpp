/*
 * Helpers of the ClassTest fixture that bring the app to its class tab and act there as a user
 * would. openTab launches the app and replaces two screen slots with recorders that append to
 * `opened`. It then logs in and waits for the plan's and the class list's first replies before a
 * test may act. Other helpers find the tab page, scroll the cover-flow collection view so a chosen
 * card sits in the middle, and find the card under that point by hit testing. press and fillIn
 * retry while advancing the clock 0.1 s. The flow helpers chain steps and, where one can fail,
 * stop there and return null or false.
 */
#include "ClassFixture.h"

#include "MyClass/KpClassScreens.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStudentClassCell.h"
#include "MyClass/KpStartWeek.h"
#include "MyClass/KpStudentAddClass.h"
#include "MyClass/KpTaskChoose.h"
#include "MyClass/KpTaskChooseCell.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpTeacherClassCell.h"
#include "study/Kp_PlanStudyController.h"
#include "MyClass/Kp_TaskInfo.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "circleloading/CircleLoadingView.h"
#include "coverflow/CoverFlowLayout.h"
#include "foundation/NSUserDefaults.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

void ClassTest::openTab(const std::string& role, const std::string& mobile, const std::string& userName) {
  launch();
  for (const char* slot : {"KpTaskItemController", "KpZTrainingViewController"}) {
    const std::string name = slot;
    // name is captured by value, one per slot. Each opening is recorded with its arguments and
    // answered by a bare UIViewController.
    KpScreenSlots::set(name, [this, name](const Value& args) {
      opened.push_back({name, args});
      return std::make_shared<UIViewController>();
    });
  }
  // A token must be in the defaults before logging in.
  ASSERT_TRUE(waitForDefault("token"));
  logInAs(role, mobile, userName);
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr && shell()->mainVC != nullptr; }, 20));
  // The account prefix follows the role: Teacher- for 老师, Student- otherwise.
  ASSERT_TRUE(api->logIn(mobile, userName, role == "老师" ? "Teacher-" : "Student-"));
  // The plan's first reply handled before the tab is opened: a teacher's plan without data has
  // the shell rebuild the tabs, which would take the tab from under the test whenever a loaded
  // machine brings that reply late.
  ASSERT_TRUE(runUntil(
      [this] {
        auto home = plan();
        // A missing plan screen counts as done; otherwise this waits until its loading view has
        // gone.
        return !home || !CircleLoadingView::loadingViewInView(home->view());
      },
      20));
  settle();
  advance(1);
  ASSERT_TRUE(driver.tap(UILocator::image("banjinomal")));
  ASSERT_TRUE(tab());
  // The request awaited follows the role: the teacher's class list or the pupil's classes.
  ASSERT_TRUE(waitForRequests(role == "老师" ? "/Teacher/ClassList" : "/Student/MyClass", 1));
  // The list's reply handled (its loading view goes with it), however long a loaded machine
  // takes: a form pressed earlier would race the cards' first load.
  ASSERT_TRUE(runUntil([this] { return !CircleLoadingView::loadingViewInView(tab()->view()); }, 20));
  settle();
}

std::shared_ptr<KpMyClassPage> ClassTest::tab() const {
  auto s = shell();
  // Null when there is no shell or mainVC, or fewer than two tabs. The cast below also gives null
  // when the second tab is not a KpMyClassPage.
  if (!s || !s->mainVC || s->mainVC->viewControllers().size() < 2) return nullptr;
  return std::dynamic_pointer_cast<KpMyClassPage>(s->mainVC->viewControllers()[1]);
}

namespace {

std::string nameOf(const std::shared_ptr<UIView>& cell) {
  // Any other view, including null, gives an empty name.
  if (auto t = std::dynamic_pointer_cast<KpTeacherClassCell>(cell)) return t->classNameLabel->text();
  if (auto p = std::dynamic_pointer_cast<KpStudentClassCell>(cell)) return p->classNameLbl->text();
  return std::string();
}

}  // namespace

std::shared_ptr<UIView> ClassTest::middleCard(long index) {
  auto page = tab();
  // Both references are weak; either may have expired, and then no card is returned.
  auto cv = page ? page->collectionView.lock() : nullptr;
  auto layout = page ? page->coverFlowLayout.lock() : nullptr;
  if (!cv || !layout) return nullptr;
  cv->setContentOffset(CGPointMake(layout->offsetForItem(index), 0));
  // Lays out at once so that the hit test in shownCard sees the cells at the new offset.
  cv->layoutIfNeeded();
  return shownCard();
}

std::shared_ptr<UIView> ClassTest::shownCard() {
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return nullptr;
  // The card under the middle of the collection view, as a person sees it.
  const CGPoint middle =
      cv->convertPointToView(CGPointMake(cv->contentOffset().x + cv->bounds().size.width / 2, cv->bounds().size.height / 2), nullptr);
  for (auto v = driver.window()->hitTest(middle, nullptr); v; v = v->superview()) {
    if (std::dynamic_pointer_cast<UICollectionViewCell>(v)) return v;
  }
  return nullptr;
}

std::string ClassTest::cardName(const std::shared_ptr<UIView>& card) { return nameOf(card); }

std::vector<std::string> ClassTest::cardNames() {
  std::vector<std::string> out;
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return out;
  // Scrolls through every item, so the view is left at the last card.
  for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) out.push_back(nameOf(middleCard(i)));
  return out;
}

bool ClassTest::tapCardButton(const std::string& className, const std::string& button) {
  auto page = tab();
  auto cv = page ? page->collectionView.lock() : nullptr;
  if (!cv) return false;
  for (long i = 0; i < cv->numberOfItemsInSection(0); ++i) {
    auto card = middleCard(i);
    // Only the first card with the class name is tried: if the button is not inside it, the search
    // ends with false.
    if (!card || nameOf(card) != className) continue;
    for (const auto& hit : driver.findAll(UILocator::text(button))) {
      for (auto v = hit; v; v = v->superview()) {
        if (v == card) return driver.tap(hit);
      }
    }
    return false;
  }
  return false;
}

bool ClassTest::openedSlot(const std::string& name, Value* args) const {
  // Searches newest first, so args receives the most recent opening of that screen.
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
    if (it->className != name) continue;
    if (args) *args = it->args;
    return true;
  }
  return false;
}

double ClassTest::firstRowBelowBar(const std::shared_ptr<UIViewController>& screen, const std::shared_ptr<UITableView>& table) {
  auto row = table->cellForRowAtIndexPath(NSIndexPath(0, 0));
  auto nav = screen->navigationController();
  if (!row || !nav) return -1;
  auto bar = nav->navigationBar();
  // Positive when the first row's top lies below the bar's bottom, in window coordinates. -1 when
  // there is no row or no navigation controller.
  return row->convertRectToView(row->bounds(), nullptr).origin.y -
         CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr));
}

bool ClassTest::press(const UILocator& locator, double timeout) {
  return runUntil(
      [&] {
        if (driver.tap(locator)) return true;
        // Advancing the clock lets pending animations and replies complete before the next
        // attempt.
        advance(0.1);
        return false;
      },
      timeout);
}

bool ClassTest::fillIn(const UILocator& field, const std::string& text, double timeout) {
  return runUntil(
      [&] {
        if (driver.fill(field, text)) return true;
        advance(0.1);
        return false;
      },
      timeout);
}

bool ClassTest::createClass(const std::string& name) {
  // && stops at the first step that does not succeed within its timeout.
  return press(UILocator::label("add")) && fillIn(UILocator::placeholder("请输入班级名称"), name) &&
         press(UILocator::text("确定"));
}

std::shared_ptr<KpStudentAddClass> ClassTest::openJoin() {
  // Unlike press, a single tap with no retry.
  if (!driver.tap(UILocator::label("add"))) return nullptr;
  return waitForTop<KpStudentAddClass>();
}

bool ClassTest::searchFor(const std::string& key) {
  return driver.fill(UILocator::placeholder("搜索班级名称/教师手机号加入班级"), key) && driver.tap(UILocator::label("searchClass"));
}

std::shared_ptr<KpStartWeek> ClassTest::pushStartWeek(const std::string& classId) {
  auto week = KpStartWeek::create();
  week->clssId = classId;
  // Needs the class tab to exist, since tab() is dereferenced; the push is not animated.
  tab()->navigationController()->pushViewController(week, false);
  settle();
  return week;
}

std::shared_ptr<Kp_TaskInfo> ClassTest::openTaskResults(const std::string& className, const std::string& title, long rows) {
  if (!tapCardButton(className, "班级任务")) return nullptr;
  auto page = waitForTop<KpTaskPage>();
  // Waits for the task title, opens it, then waits until the results table has exactly `rows`
  // rows.
  if (!page || !waitFor(title) || !press(UILocator::text(title))) return nullptr;
  auto info = waitForTop<Kp_TaskInfo>();
  if (!info || !runUntil([&] { return info->tableView->numberOfRowsInSection(0) == rows; }, 15)) return nullptr;
  settle();
  return info;
}

std::shared_ptr<KpTaskChoose> ClassTest::openChooser(const std::string& classId, const std::string& unitId) {
  // The class id is stored in the defaults before the chooser is made and pushed.
  NSUserDefaults::standardUserDefaults().setObject(classId, "classId");
  auto chooser = KpTaskChoose::create();
  chooser->bookUnitId = unitId;
  chooser->Type = 1;
  tab()->navigationController()->pushViewController(chooser, false);
  // Waits until the table exists and has at least one row.
  if (!runUntil([&] { return chooser->tableView && chooser->tableView->numberOfRowsInSection(0) > 0; }, 15)) return nullptr;
  settle();
  return chooser;
}

std::vector<std::string> ClassTest::markedTasks(const std::shared_ptr<KpTaskChoose>& chooser) {
  std::vector<std::string> out;
  for (long i = 0; i < chooser->tableView->numberOfRowsInSection(0); ++i) {
    auto cell = std::dynamic_pointer_cast<KpTaskChooseCell>(chooser->tableView->cellForRowAtIndexPath(NSIndexPath(0, i)));
    auto tick = cell ? cell->btn.lock() : nullptr;
    auto mark = cell ? cell->heldLbl.lock() : nullptr;
    // Rows whose mark is missing or hidden are skipped.
    if (!tick || !mark || mark->isHidden()) continue;
    auto drawn = tick->currentBackgroundImage();
    // A row counts only if the tick is selected, disabled, drawn with r2, and marked 已添加.
    const bool whole = tick->isSelected() && !tick->isEnabled() && drawn && drawn->name() == "r2" && mark->text() == "已添加";
    // A partly marked row shows as "?".
    out.push_back(whole ? cell->nameLbl.lock()->text() : "?");
  }
  return out;
}
