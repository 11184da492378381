// What the class screens draw at both phone sizes when texts are long or come together: one toast
// at a time, a join hit's long class name whole, the task view's rows below a long title, the
// region button's name after a change of region.
#include <algorithm>

#include "ClassFixture.h"
#include "MyClass/KpAddClassView.h"
#include "MyClass/KpMaterialsSelection.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStartWeek.h"
#include "MyClass/KpStudentAddClass.h"
#include "MyClass/KpTaskChoose.h"
#include "MyClass/KpTaskCell.h"
#include "MyClass/KpTaskChooseCell.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpZSearchClassCell.h"
#include "MyClass/Kp_TaskInfo.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "progresshud/ProgressHUD.h"
#include "support/DroppingProxy.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UIWindow.h"

namespace {

class ReadableScreensTest : public ClassTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  void SetUp() override {
    UIScreen::mainScreen().setSize(GetParam());
    ClassTest::SetUp();
  }
  void TearDown() override {
    proxy.reset();
    ClassTest::TearDown();
  }
  std::string size() const { return std::to_string(static_cast<int>(GetParam().width)); }
  static CGRect inWindow(const std::shared_ptr<UIView>& v) { return v->convertRectToView(v->bounds(), nullptr); }
  // The toasts and progress views on screen.
  std::vector<std::shared_ptr<ProgressHUD>> shownHUDs() const {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    std::function<void(const std::shared_ptr<UIView>&)> walk = [&](const std::shared_ptr<UIView>& v) {
      if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(v); hud && !hud->isHidden() && hud->alpha() > 0)
        out.push_back(hud);
      for (const auto& sub : v->subviews()) walk(sub);
    };
    walk(driver.window());
    return out;
  }
  // The first class task's title made long, then its card on the class's task page.
  void longTitleOnTheCard(bool teacher) {
    const std::string name = "单词与句型的听读练习以及课文跟读和情景对话表演还有课后拓展阅读与书面表达";
    api->sql("UPDATE teaching_tasks SET name = '" + name +
             "' WHERE id = (SELECT teaching_task_id FROM class_tasks WHERE id = 1)");
    if (teacher) {
      asTeacher();
    } else {
      asPupil();
    }
    ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
    auto page = waitForTop<KpTaskPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntil([&] { return (teacher ? page->teacherTasks.size() : page->pupilTasks.size()) >= 2; }, 15));
    settle();
    auto cv = page->collectionView.lock();
    ASSERT_TRUE(cv);
    cv->layoutIfNeeded();
    auto card = std::dynamic_pointer_cast<KpTaskCell>(cv->cellForItemAtIndexPath(NSIndexPath(0, 0)));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->taskTitleLbl->text(), "第1周 " + name);
    EXPECT_TRUE(showsWholeText(*card->taskTitleLbl));
    EXPECT_GE(card->taskTitleLbl->font()->pointSize(), 8);
    EXPECT_LE(CGRectGetMaxY(card->taskTitleLbl->frame()), card->dateTimeLbl->frame().origin.y);
    auto second = std::dynamic_pointer_cast<KpTaskCell>(cv->cellForItemAtIndexPath(NSIndexPath(0, 1)));
    if (second) {
      EXPECT_TRUE(showsWholeText(*second->taskTitleLbl));
    }
    shot(std::string("task-card-") + (teacher ? "teacher-" : "pupil-") + size());
  }

  std::unique_ptr<DroppingProxy> proxy;
};

// Two failures of one press: the newer toast takes the place of the older, nothing drawn over
// another.
TEST_P(ReadableScreensTest, OneToastAtATime) {
  asTeacher();
  proxy = std::make_unique<DroppingProxy>(server->port());
  proxy->pointAppAtIt();
  proxy->refuse("/Teacher/ClassList");
  proxy->refuse("/Teacher/CreateClass");
  auto nav = tab()->navigationController();
  nav->pushViewController(std::make_shared<UIViewController>(), false);
  settle(0.1);
  nav->popViewControllerAnimated(false);
  ASSERT_TRUE(waitForToast("网络连接失败，请稍后重试"));
  ASSERT_TRUE(createClass("六年级一班"));
  ASSERT_TRUE(runUntil([&] { return toastShows("创建班级请求失败"); }, 15));
  const auto huds = shownHUDs();
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_EQ(huds[0]->detailsLabelText(), "创建班级请求失败");
  shot("one-toast-" + size());
}

// Join hits of two classes whose 30-character names differ only at their end read apart: each
// name shows whole, on a second line, then smaller.
TEST_P(ReadableScreensTest, AJoinHitShowsALongClassNameWhole) {
  const std::string names[] = {"实验小学三年级二班英语拓展阅读兴趣小组春季学期第一组",
                               "实验小学三年级二班英语拓展阅读兴趣小组春季学期第二组"};
  api->sql("UPDATE classes SET name = '" + names[0] + "' WHERE id = 1");
  api->sql("UPDATE classes SET name = '" + names[1] + "' WHERE id = 2");
  asPupil();
  auto join = openJoin();
  ASSERT_TRUE(join);
  ASSERT_TRUE(searchFor("实验小学"));
  ASSERT_TRUE(runUntil([&] { return join->tableView && join->tableView->numberOfRowsInSection(0) == 2; }, 15));
  settle();
  for (long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto cell = std::dynamic_pointer_cast<KpZSearchClassCell>(join->tableView->cellForRowAtIndexPath(NSIndexPath(0, i)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->classNameLbl->text(), names[i]);
    EXPECT_TRUE(showsWholeText(*cell->classNameLbl));
    EXPECT_GE(cell->classNameLbl->font()->pointSize(), 9);
    // The name stays clear of the rows below it.
    EXPECT_LE(CGRectGetMaxY(cell->classNameLbl->frame()), cell->classNoLbl->frame().origin.y);
  }
  shot("join-hits-" + size());
}

// A task title of four lines: the pupils' rows start below the title area.
TEST_P(ReadableScreensTest, TheTaskViewsRowsStartBelowALongTitle) {
  api->sql("UPDATE teaching_tasks SET name = '单词与句型的听读练习以及课文跟读和情景对话表演还有课后拓展阅读与书面表达' WHERE id = "
           "(SELECT teaching_task_id FROM class_tasks WHERE id = 1)");
  asTeacher();
  auto info = openTaskResults("三年级一班", "第1周 单词与句型的听读练习以及课文跟读和情景对话表演还有课后拓展阅读与书面表达", 3);
  ASSERT_TRUE(info);
  const double titleBottom = CGRectGetMaxY(inWindow(info->greenTopView));
  auto first = info->tableView->cellForRowAtIndexPath(NSIndexPath(0, 0));
  ASSERT_TRUE(first);
  EXPECT_GE(inWindow(first).origin.y, titleBottom);
  shot("task-view-" + size());
}

// A class task's long title shows whole on its card, the teacher's and the pupil's alike: its lines
// break between characters, then the font gives way.
TEST_P(ReadableScreensTest, ALongTaskTitleShowsWholeOnTheTeachersCard) {
  longTitleOnTheCard(true);
}

TEST_P(ReadableScreensTest, ALongTaskTitleShowsWholeOnThePupilsCard) {
  longTitleOnTheCard(false);
}

// A change of region shows the new region's name on the button at once.
TEST_P(ReadableScreensTest, TheRegionButtonShowsTheNewRegion) {
  asTeacher();
  ASSERT_TRUE(pushStartWeek("1"));
  ASSERT_TRUE(driver.tap(UILocator::text("选择教材")));
  auto books = waitForTop<KpMaterialsSelection>();
  ASSERT_TRUE(books);
  // What the region choice leaves when a region is picked.
  auto& defaults = NSUserDefaults::standardUserDefaults();
  defaults.setObject("120000", "regionCode");
  defaults.setObject("天津市", "adressName");
  NSNotificationCenter::defaultCenter().postNotificationName("adressNetwork");
  settle();
  auto shown = driver.find(UILocator::text("天津市"));
  ASSERT_TRUE(shown);
  auto label = std::dynamic_pointer_cast<UILabel>(shown);
  if (auto button = std::dynamic_pointer_cast<UIButton>(shown)) label = button->titleLabel();
  ASSERT_TRUE(label);
  EXPECT_TRUE(showsWholeText(*label));
  shot("region-button-" + size());
}

// The chooser's mark of a task the class has reads whole in the row's room right of the name,
// under the tick.
TEST_P(ReadableScreensTest, TheChoosersMarkOfATaskTheClassHasReadsWhole) {
  asTeacher();
  auto chooser = openChooser("1", "101");
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return markedTasks(chooser).size() == 2; }, 15));
  settle();
  for (long i = 0; i < chooser->tableView->numberOfRowsInSection(0); ++i) {
    auto cell = std::dynamic_pointer_cast<KpTaskChooseCell>(chooser->tableView->cellForRowAtIndexPath(NSIndexPath(0, i)));
    ASSERT_TRUE(cell);
    auto mark = cell->heldLbl.lock();
    if (mark->isHidden()) continue;
    SCOPED_TRACE(cell->nameLbl.lock()->text());
    EXPECT_TRUE(showsWholeText(*mark));
    EXPECT_GE(mark->frame().origin.x, CGRectGetMaxX(cell->nameLbl.lock()->frame()));
    EXPECT_GE(mark->frame().origin.y, CGRectGetMaxY(cell->btn.lock()->frame()));
    EXPECT_TRUE(CGRectContainsRect(cell->contentView()->bounds(), mark->frame()));
  }
  shot("chooser-marks-" + size());
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, ReadableScreensTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

}  // namespace
