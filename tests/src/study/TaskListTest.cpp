// The week task list through the driver: header, progress, stars, rows into the player or a
// direct exercise, the menu, and the reload on return.
#include <gtest/gtest.h>

#include <functional>

#include "StudyFixture.h"
#include "support/DroppingProxy.h"
#include "foundation/NSRunLoop.h"
#include "study/KpTaskListCell.h"
#include "study/Kp_PlanStudyController.h"
#include "study/Kp_TwoController.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UISlider.h"

namespace {

// Each test starts on a Kp_TwoController pushed over the plan home for plan week "11", week "1"
// and book record "1", with its first task list read and parsed.
class TaskListTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    logIn();
    // logIn and waitForPlan stop with ASSERT only inside themselves, so SetUp checks for a fatal
    // failure after each.
    if (HasFatalFailure()) return;
    waitForPlan();
    if (HasFatalFailure()) return;
    auto nav = plan()->navigationController();
    ASSERT_TRUE(nav);
    list = std::make_shared<Kp_TwoController>();
    list->teachingPlanId = list->teachingPlanWeekId = "11";
    list->weekId = "1";
    list->ClassTextBookIdOrMyTextBookId = "1";
    nav->pushViewController(list, false);
    // Pushing the list makes it load. SetUp waits first for the request, then for task to be set
    // from the reply.
    ASSERT_TRUE(waitForRequests("/TextBook/TeachingTaskList", 1));
    ASSERT_TRUE(runUntil([this] { return list->task.has_value(); }, 15));
    settle();
  }

  // Null when the table gives no cell for the row or the cell is not a KpTaskListCell.
  std::shared_ptr<KpTaskListCell> row(long r) {
    return std::dynamic_pointer_cast<KpTaskListCell>(list->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
  }
  // Per star tag 10..14: '-' untouched, 'o' shown, '*' lit.
  static std::string stars(const std::shared_ptr<KpTaskListCell>& cell) {
    std::string out;
    for (int k = 0; k < KpTaskListCell::kStars; ++k) {
      auto star = std::dynamic_pointer_cast<UIImageView>(cell->contentView()->viewWithTag(KpTaskListCell::kFirstStarTag + k));
      // A star that is missing or fully transparent counts as untouched before its highlight is
      // looked at. Example: "oo*--" is three stars shown with the third lit.
      out += !star || star->alpha() == 0 ? '-' : star->isHighlighted() ? '*' : 'o';
    }
    return out;
  }

  std::shared_ptr<Kp_TwoController> list;
};

TEST_F(TaskListTest, HeaderProgressAndStars) {
  EXPECT_TRUE(driver.hasText("人教版PEP英语三年级上册 Unit 1 Hello! 第1周"));
  // The slider shows progress only and is at 0 with no foot-prints; only the table takes touches.
  EXPECT_FLOAT_EQ(list->slider->value(), 0);
  EXPECT_FALSE(list->slider->isUserInteractionEnabled());
  EXPECT_TRUE(list->tableView->isUserInteractionEnabled());
  ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);
  EXPECT_EQ(stars(row(0)), "oo*--");  // Level 3, CompleteLevel 1: only the third star lit
  EXPECT_EQ(stars(row(1)), "**---");  // 2 of 2
  EXPECT_EQ(stars(row(2)), "-----");  // Level 0: no star touched
  EXPECT_TRUE(driver.hasText("1."));
  EXPECT_TRUE(driver.hasText("单元习题"));
  // Every row is at least 40 points tall.
  for (long r = 0; r < 3; ++r) EXPECT_GE(list->tableView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)).size.height, 40);

  // Level 3 with nothing earned lights none; a reused cell keeps no stars of its earlier row.
  list->taskData["TeachingTaskInfos"] = parseJSON(R"([{"Name": "a", "Level": 3, "CompleteLevel": 0},
      {"Name": "b", "Level": 5, "CompleteLevel": 5}])").value();
  // taskData is edited and task rebuilt from it by hand, so no request is needed before the
  // reload.
  list->task = KpTask::initWithDictionary(list->taskData);
  list->tableView->reloadData();
  settle(0.1);
  EXPECT_EQ(stars(row(0)), "ooo--");
  EXPECT_EQ(stars(row(1)), "*****");
  // Rows 0 and 1 had three and five stars before this reload; only what the new levels ask for may
  // remain.
  list->taskData["TeachingTaskInfos"] = parseJSON(R"([{"Name": "c", "Level": 1, "CompleteLevel": 0},
      {"Name": "d", "Level": 0}])").value();
  list->task = KpTask::initWithDictionary(list->taskData);
  list->tableView->reloadData();
  settle(0.1);
  EXPECT_EQ(stars(row(0)), "o----");
  // "d" has no CompleteLevel and Level 0, so it touches no star.
  EXPECT_EQ(stars(row(1)), "-----");
}

TEST_F(TaskListTest, TheHeaderKeepsTheWeekNameOnTheSmallestScreen) {
  // On the default screen, the header shows whole at its 15-point size.
  EXPECT_TRUE(showsWholeText(*list->topLabel));
  EXPECT_DOUBLE_EQ(list->topLabel->font()->pointSize(), 15);  // room enough here
  // TearDown and SetUp are called by hand to relaunch and log in again on a 320 by 480 screen.
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  EXPECT_EQ(list->topLabel->text(), "人教版PEP英语三年级上册 Unit 1 Hello! 第1周");
  EXPECT_TRUE(showsWholeText(*list->topLabel));
}

TEST_F(TaskListTest, LongNameRowGrowsAndProgressFollowsFootPrints) {
  // Two items are added to the server's tables, and a foot-print for item 90001 of task 1121 is
  // recorded through the API, so week 2 has something done.
  api->sql("INSERT INTO teaching_task_items (id, teaching_task_id, knowledge_module, sort) VALUES"
           " (90001, 1121, 1, 1), (90002, 1124, 2, 1)");
  api->get("/api/TeachingTask/TeachingTaskItemFootPrint",
           {{"TeachingTaskId", "1121"}, {"TeachingTaskItemId", "90001"}, {"ClassTextBookIdOrMyTextBookId", "1"}});
  // The list reloads when it appears again, so a plain screen is pushed over it and popped.
  list->weekId = "2";
  if (auto nav = list->navigationController()) {
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.1);
    nav->popViewControllerAnimated(false);
  }
  ASSERT_TRUE(waitForRequests("/TextBook/TeachingTaskList", 2));
  // Week 2 is known by its four tasks.
  ASSERT_TRUE(runUntil([this] { return list->task && list->task->taskInfosArray.size() == 4; }, 15));
  settle();
  // The one foot-print moves the progress slider to 1/11.
  EXPECT_FLOAT_EQ(list->slider->value(), 1.0f / 11);
  const double shortRow = list->tableView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)).size.height;
  const double longRow = list->tableView->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0)).size.height;
  // Row 0 stays at 40 points while row 3 grows past it.
  EXPECT_EQ(shortRow, 40);
  EXPECT_GT(longRow, 40);
}

// Two reads of the list on their way (the week changed between two appearances): the newest
// decides, and the older one coming back after it changes nothing.
TEST_F(TaskListTest, TheNewestReadOfTheListDecides) {
  // The proxy sits between app and server, so one reply can be held and let out later.
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  const std::string path = "/TextBook/TeachingTaskList";
  auto appearAgain = [&] {
    auto nav = list->navigationController();
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.1);
    nav->popViewControllerAnimated(false);
  };
  proxy.hold(path);
  list->weekId = "2";  // four tasks
  appearAgain();
  // The week-2 read must really sit at the proxy before later reads are let through with forward.
  ASSERT_TRUE(runUntil([&] { return proxy.holding(path) == 1; }, 10));
  proxy.forward(path);
  list->weekId = "1";  // three
  appearAgain();
  // Three reads in all: SetUp's, the held week-2 one, and the week-1 one, which is answered.
  ASSERT_TRUE(waitForRequests(path, 3));
  settle();
  ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);
  // The stale week-2 reply is let out last. A second of settling gives it time to be handled, and
  // the rows, task and header must still be week 1's.
  ASSERT_TRUE(proxy.release(path));
  settle(1);
  EXPECT_EQ(list->task->taskInfosArray.size(), 3u);
  EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 3);
  EXPECT_TRUE(driver.hasText("人教版PEP英语三年级上册 Unit 1 Hello! 第1周"));
}

TEST_F(TaskListTest, RowsAndMenuOpenTheirScreens) {
  // A task of items: the player with the list's record.
  ASSERT_TRUE(driver.tap(UILocator::text("单词与句型")));
  settle();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpTaskItemController");
  // The player gets the whole task reply, all three infos, and iSSuiYiXue as false.
  EXPECT_EQ(opened[0].args["bType"], "1");
  EXPECT_EQ(opened[0].args["where"], "renwuliebiao");
  EXPECT_EQ(opened[0].args["teachingTaskId"], "1111");
  EXPECT_EQ(opened[0].args["ClassTextBookIdOrMyTextBookId"], "1");
  EXPECT_EQ(opened[0].args["iSSuiYiXue"], false);
  EXPECT_EQ(opened[0].args["task"]["TeachingTaskInfos"].size(), 3u);

  // Back on the list, which loads again.
  list->navigationController()->popViewControllerAnimated(false);
  EXPECT_TRUE(waitForRequests("/TextBook/TeachingTaskList", 2));

  // A test-training task: the foot-print and a direct exercise.
  ASSERT_TRUE(driver.tap(UILocator::text("单元习题")));
  settle();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].className, "KpZTrainingViewController");
  EXPECT_EQ(opened[1].args, (Value{{"type", "17"}, {"teachingTaskId", "1113"}, {"ClassTextBookIdOrMyTextBookId", "1"},
                                   {"where", "xitixunlian"}}));
  // The foot-print's fields are read whether it went as a GET or a POST; Type is "1" here.
  const auto footPrints = fieldsSentTo("/TeachingTask/TeachingTaskItemFootPrint");
  ASSERT_EQ(footPrints.size(), 1u);
  EXPECT_EQ(footPrints[0].at("TeachingTaskId"), "1113");
  EXPECT_EQ(footPrints[0].at("Type"), "1");
  EXPECT_EQ(footPrints[0].at("ClassTextBookIdOrMyTextBookId"), "1");

  list->navigationController()->popViewControllerAnimated(false);
  settle();
  // The menu starts hidden and the menu image opens it. Its "test" icon opens the week's exercise
  // with type 9, keyed by week and plan rather than by task.
  EXPECT_TRUE(list->menuView->isHidden());
  ASSERT_TRUE(driver.tap(UILocator::image("menu")));
  EXPECT_FALSE(list->menuView->isHidden());
  ASSERT_TRUE(driver.tap(UILocator::image("test")));
  settle(0.1);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].args,
            (Value{{"type", "9"}, {"weekIndex", "1"}, {"where", "xitixunlian"}, {"teachingPlanId", "11"}}));
  list->navigationController()->popViewControllerAnimated(false);
  settle();
  // The "play" icon opens the videos of the week's unit, 101.
  ASSERT_TRUE(driver.tap(UILocator::image("play")));
  settle(0.1);
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[3].className, "KpZVideoViewController");
  EXPECT_EQ(opened[3].args, (Value{{"textBookUnitId", "101"}}));
}

// A row's number shows whole from 1 to three digits, on both phone sizes.
TEST_F(TaskListTest, RowNumbersShowWhole) {
  // Each size relaunches through TearDown and SetUp. 120 tasks give numbers of one, two and three
  // digits at rows 0, 9, 99 and 119.
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    Value infos = Value::array();
    for (int i = 0; i < 120; ++i) infos.push_back(Value{{"Name", "任务"}, {"Level", 1}});
    list->taskData["TeachingTaskInfos"] = infos;
    list->task = KpTask::initWithDictionary(list->taskData);
    list->tableView->reloadData();
    for (long r : {0L, 9L, 99L, 119L}) {
      const auto ip = NSIndexPath::indexPathForRow(r, 0);
      // Scrolls to the row first, so it is on screen when its cell is asked for.
      list->tableView->scrollToRowAtIndexPath(ip, UITableViewScrollPosition::Middle, false);
      settle(0.1);
      auto cell = row(r);
      ASSERT_TRUE(cell);
      auto num = cell->numLable.lock();
      ASSERT_TRUE(num);
      // Numbers start at 1, so row 99 shows "100.".
      EXPECT_EQ(num->text(), std::to_string(r + 1) + ".");
      EXPECT_TRUE(showsWholeText(*num)) << num->text();
      EXPECT_TRUE(driver.isVisible(num));
    }
  }
}

// Each line of the menu answers as a whole, its words as well as its icon.
TEST_F(TaskListTest, TheMenuAnswersOnItsWords) {
  // Taps the words rather than the icon; they must open the same exercise as the "test" icon.
  ASSERT_TRUE(driver.tap(UILocator::image("menu")));
  ASSERT_TRUE(driver.tap(UILocator::text("习题训练")));
  settle(0.1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["type"], "9");
  list->navigationController()->popViewControllerAnimated(false);
  settle();
  // The menu is still shown after coming back, so the video line's words are tapped without
  // opening it again.
  ASSERT_TRUE(driver.tap(UILocator::text("讲解视频")));
  settle(0.1);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].className, "KpZVideoViewController");
  list->navigationController()->popViewControllerAnimated(false);
  settle();
  // The first line's far corner, beside its words.
  const CGRect menu = list->menuView->convertRectToView(list->menuView->bounds(), nullptr);
  driver.tapAt({CGRectGetMaxX(menu) - 3, menu.origin.y + 3});
  settle(0.1);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].args["type"], "9");
}

// A reload that fails in transport or is refused says so and leaves the rows it had usable.
TEST_F(TaskListTest, AFailedOrRefusedReloadSaysSoAndTheRowsStillOpen) {
  // There are two ways to spoil the reload: the proxy refuses the list path, or a plan week id the
  // server does not know is answered with a refusal. mend undoes each before a row is tapped.
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    const char* says;
  };
  const Case cases[] = {
      {"transport", [&] { proxy.refuse("/TextBook/TeachingTaskList"); },
       [&] { proxy.forward("/TextBook/TeachingTaskList"); }, "请求失败"},
      {"refusal", [&] { list->teachingPlanWeekId = "999"; }, [&] { list->teachingPlanWeekId = "11"; }, "教学计划不存在"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // opened is cleared per case, so the player's record is always opened[0].
    opened.clear();
    c.spoil();
    // before counts all reads so far, so the wait is for this case's reload on top of them.
    const auto before = countSentTo("/TextBook/TeachingTaskList");
    auto nav = list->navigationController();
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.1);
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(waitForToast(c.says));
    ASSERT_TRUE(waitForRequests("/TextBook/TeachingTaskList", before + 1));
    settle();
    // After the failed reload the table still takes touches and keeps its earlier rows, which the
    // tap then uses.
    EXPECT_TRUE(list->tableView->isUserInteractionEnabled());
    c.mend();
    ASSERT_TRUE(driver.tap(UILocator::text("单词与句型")));
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].className, "KpTaskItemController");
    nav->popViewControllerAnimated(false);
    // Popping back starts another reload; the table must take touches again before the next case.
    ASSERT_TRUE(runUntil([&] { return list->tableView->isUserInteractionEnabled(); }, 15));
  }
}

// "讲解视频" tapped before the week's tasks (which name the unit) have come waits for them and
// never asks for the videos of no unit.
TEST_F(TaskListTest, TheVideosWaitForTheWeeksUnit) {
  // A second list for the same week is pushed while the server is paused, so its read stays
  // unanswered.
  auto fresh = std::make_shared<Kp_TwoController>();
  fresh->teachingPlanId = fresh->teachingPlanWeekId = "11";
  fresh->weekId = "1";
  fresh->ClassTextBookIdOrMyTextBookId = "1";
  server->pause();
  list->navigationController()->pushViewController(fresh, false);
  // Only drains the main queue, without settling, so no reply can arrive before the taps.
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(driver.tap(UILocator::image("menu")));
  ASSERT_TRUE(driver.tap(UILocator::image("play")));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(opened.empty());
  server->resume();
  // Once the server resumes and the tasks land, the waiting tap opens the videos of unit 101,
  // exactly once.
  ASSERT_TRUE(runUntil([&] { return fresh->task.has_value(); }, 15));
  settle(0.1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpZVideoViewController");
  EXPECT_EQ(opened[0].args, (Value{{"textBookUnitId", "101"}}));
}

// A long week: the rows that show have the heights their names need, their name labels as tall
// as their rows, one below the other; a row scrolled to far down has its own height too.
TEST_F(TaskListTest, RowsOfALongWeekTakeTheirHeightsAsTheyShow) {
  // Four hundred tasks: every third one, rows 1, 4, 7 and so on, has the long name, and the others
  // are short.
  const std::string longName =
      "Reading and writing: a long task name that takes more than one line of the row to show whole, and then some more";
  Value infos = Value::array();
  for (int r = 0; r < 400; ++r) {
    infos.push_back(Value{{"Name", r % 3 == 1 ? longName : "Task " + std::to_string(r + 1)}, {"Level", 1}, {"CompleteLevel", 0}});
  }
  list->taskData["TeachingTaskInfos"] = infos;
  list->task = KpTask::initWithDictionary(list->taskData);
  list->tableView->reloadData();
  settle(0.1);
  auto table = list->tableView;
  ASSERT_EQ(table->numberOfRowsInSection(0), 400);
  // For each shown row: long-name rows are taller than 40 and the others exactly 40, the name
  // label is as tall as its row, and the cell sits at the row's top. The next row starts where
  // this one ends.
  auto checkShown = [&](const char* where) {
    const auto shown = table->indexPathsForVisibleRows();
    ASSERT_GE(shown.size(), 2u) << where;
    for (const auto& ip : shown) {
      const CGRect rect = table->rectForRowAtIndexPath(ip);
      if (ip.row() % 3 == 1) {
        EXPECT_GT(rect.size.height, 40) << where << " row " << ip.row();
      } else {
        EXPECT_EQ(rect.size.height, 40) << where << " row " << ip.row();
      }
      auto cell = row(ip.row());
      ASSERT_TRUE(cell) << where << " row " << ip.row();
      auto label = cell->taskInfoLabel.lock();
      ASSERT_TRUE(label);
      EXPECT_EQ(label->height(), rect.size.height) << where << " row " << ip.row();
      EXPECT_EQ(cell->frame().origin.y, rect.origin.y) << where << " row " << ip.row();
      // The last row has no next row to compare with.
      if (ip.row() + 1 < 400) {
        EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(ip.row() + 1, 0)).origin.y, CGRectGetMaxY(rect))
            << where << " row " << ip.row();
      }
    }
  };
  checkShown("top");
  // Row 397 at the top must show "398." under the same rules; row 399 at the bottom shows the last
  // number, "400.".
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(397, 0), UITableViewScrollPosition::Top, false);
  settle(0.1);
  EXPECT_TRUE(driver.hasText("398."));
  checkShown("row 398");
  table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(399, 0), UITableViewScrollPosition::Bottom, false);
  settle(0.1);
  EXPECT_TRUE(driver.hasText("400."));
  checkShown("the end");
}

}  // namespace
