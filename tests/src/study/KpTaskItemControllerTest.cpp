// The task-item player through the driver against the demo server: stepping a task's items,
// the markers, the list overlay, free study, and replies the server never sends.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "classify/KpUtil.h"
#include "foundation/NSUserDefaults.h"
#include "network/KpNetwork.h"
#include "foundation/NSRunLoop.h"
#include "quartz/CALayer.h"
#include "study/KpKnowledgeController.h"
#include "study/CustumBackView.h"
#include "study/TaskCell.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIButton.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {

constexpr const char* kFirst = "当前已是第一道训练了";
constexpr const char* kLast = "当前已是最后一道训练了";
const char* const kTitles[] = {"单词拼背", "词汇", "句型", "语篇", "知识点", "写作", "其他", "听写"};

double presentedX(const std::shared_ptr<UIView>& view) {
  Value p = view->layer()->presentationValueForKeyPath("position");
  return p.is_array() ? p[0].get<double>() - view->bounds().size.width / 2 : view->frame().origin.x;
}

}  // namespace

// The pupil swipes through the eight items of "单词与句型" and back a step.
TEST_F(PlayerTest, StepsThroughTheEightItemsOfAWeekTask) {
  const double W = UIScreen::mainScreen().bounds().size.width;
  const double H = UIScreen::mainScreen().bounds().size.height;
  auto player = openFromWeek(0);
  ASSERT_TRUE(player);

  auto requests = itemRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(field(requests[0], "TeachingTaskId"), "1111");
  EXPECT_TRUE(hasField(requests[0], "TeachingTaskItemId"));
  EXPECT_EQ(field(requests[0], "TeachingTaskItemId"), "");
  EXPECT_EQ(field(requests[0], "ClassTextBookIdOrMyTextBookId"), "1");
  EXPECT_EQ(field(requests[0], "bType"), "1");
  EXPECT_EQ(field(requests[0], "Type"), "Next");

  // Code 1 first: no page sound, the first-item state.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].code, 1);
  EXPECT_EQ(pages[0].where, "renwuliebiao");
  EXPECT_EQ(player->title(), "单词拼背");
  EXPECT_EQ(pageSounds(), 0);
  EXPECT_TRUE(player->isOneTrain());
  ASSERT_TRUE(runUntil([&] { return footPrints().size() == 1; }));
  EXPECT_EQ(field(footPrints()[0], "TeachingTaskItemId"), "11111");

  // A right swipe at the first item toasts and sends nothing.
  swipe(player, SwipeDirection::Right);
  EXPECT_TRUE(toastShows(kFirst));
  EXPECT_EQ(itemRequests().size(), 1u);
  letToastGo();

  for (int code = 2; code <= 8; ++code) {
    SCOPED_TRACE(code);
    const int soundsBefore = pageSounds();
    swipe(player, SwipeDirection::Left);
    requests = itemRequests();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(code));
    EXPECT_EQ(field(requests.back(), "Type"), "Next");
    EXPECT_EQ(field(requests.back(), "TeachingTaskItemId"), std::to_string(11110 + code - 1));
    auto page = player->currentPage();
    ASSERT_TRUE(page);
    if (code == 5) {
      auto knowledge = std::dynamic_pointer_cast<KpKnowledgeController>(page);
      ASSERT_TRUE(knowledge);
      EXPECT_EQ(knowledge->where, "renwuliebiao");
    } else {
      EXPECT_EQ(pages.back().page, page);
      EXPECT_EQ(pages.back().code, code);
      EXPECT_EQ(pages.back().where, (code == 3 || code == 6 || code == 8)
                                        ? std::nullopt
                                        : std::optional<std::string>("renwuliebiao"));
    }
    EXPECT_EQ(player->title(), kTitles[code - 1]);
    EXPECT_EQ(player->TeachingTaskItemId(), std::to_string(11110 + code));

    // The page slides in from the right over one second; one page, one pair of arrows.
    auto pageView = page->view();
    EXPECT_NEAR(presentedX(pageView), W, 1);
    advance(0.5);
    EXPECT_NEAR(presentedX(pageView), W / 2, W * 0.35);
    advance(0.6);
    EXPECT_NEAR(presentedX(pageView), 0, 0.01);
    EXPECT_EQ(tagged(player, KpTaskItemController::kPageTag), std::vector<std::shared_ptr<UIView>>{pageView});
    ASSERT_EQ(tagged(player, KpTaskItemController::kLeftArrowTag).size(), 1u);
    ASSERT_EQ(tagged(player, KpTaskItemController::kRightArrowTag).size(), 1u);
    const double y = (H - 64 - 45) * 0.7;
    EXPECT_EQ(tagged(player, KpTaskItemController::kLeftArrowTag)[0]->frame(), CGRectMake(0, y, 40, 40));
    EXPECT_EQ(tagged(player, KpTaskItemController::kRightArrowTag)[0]->frame(), CGRectMake(W - 45, y, 50, 45));
    EXPECT_EQ(player->childViewControllers(), std::vector<std::shared_ptr<UIViewController>>{page});
    EXPECT_TRUE(ProgressHUD::allHUDsForView(player->view()).empty());
    EXPECT_EQ(pageSounds(), soundsBefore + 1);
  }

  // Foot-prints: codes 1..7 with each item's ids, none for the dictation.
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(runUntil([&] { return footPrints().size() >= 7; }));
  advance(0.1);
  auto prints = footPrints();
  ASSERT_EQ(prints.size(), 7u);
  for (int code = 1; code <= 7; ++code) {
    EXPECT_EQ(field(prints[code - 1], "TeachingTaskId"), "1111");
    EXPECT_EQ(field(prints[code - 1], "TeachingTaskItemId"), std::to_string(11110 + code));
    EXPECT_EQ(field(prints[code - 1], "ClassTextBookIdOrMyTextBookId"), "1");
  }

  // Past the end: the last-item marker toasts and keeps the page; the next left swipe sends nothing.
  auto dictation = pages.back().page;
  swipe(player, SwipeDirection::Left);
  EXPECT_EQ(itemRequests().size(), 9u);
  EXPECT_TRUE(toastShows(kLast));
  EXPECT_TRUE(player->isLastTrain());
  EXPECT_EQ(player->currentPage(), dictation);
  EXPECT_EQ(player->title(), "听写");
  EXPECT_EQ(tagged(player, KpTaskItemController::kPageTag).size(), 1u);
  EXPECT_EQ(tagged(player, KpTaskItemController::kLeftArrowTag).size(), 1u);
  letToastGo();
  swipe(player, SwipeDirection::Left);
  EXPECT_EQ(itemRequests().size(), 9u);
  EXPECT_TRUE(toastShows(kLast));
  letToastGo();

  // Back a step: "Prev" slides the other-item page in from the left.
  swipe(player, SwipeDirection::Right);
  ASSERT_EQ(itemRequests().size(), 10u);
  EXPECT_EQ(field(itemRequests().back(), "Type"), "Prev");
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskItemId"), "11118");
  EXPECT_EQ(pages.back().code, 7);
  EXPECT_NEAR(presentedX(pages.back().page->view()), -W, 1);
  advance(1.1);
  EXPECT_EQ(player->title(), "其他");
  EXPECT_FALSE(player->isLastTrain());
  EXPECT_EQ(player->childViewControllers().size(), 1u);
}

// Replies the server never sends, handed to what the request's completion calls.
// A tap on a side arrow ends there: what the page holds under it (a word, the video button) does
// not get it. At both phone sizes.
TEST_F(PlayerTest, TheSideArrowsTakeTheirTapsAndDoNothing) {
  for (CGSize size : {CGSizeMake(375, 667), CGSizeMake(320, 480)}) {
    SCOPED_TRACE(size.width);
    if (size.width != UIScreen::mainScreen().bounds().size.width) {
      TearDown();
      UIScreen::mainScreen().setSize(size);
      SetUp();
    }
    auto player = openFromWeek(0);
    ASSERT_TRUE(player);
    swipe(player, SwipeDirection::Left);
    advance(1.1);
    auto page = player->currentPage();
    ASSERT_TRUE(page);
    int reached = 0;
    page->view()->addGestureRecognizer(UITapGestureRecognizer::withBlock([&](const auto&) { ++reached; }));
    shot("player-arrows-" + std::to_string(int(size.width)));
    const std::size_t requests = itemRequests().size();
    for (int tag : {KpTaskItemController::kLeftArrowTag, KpTaskItemController::kRightArrowTag}) {
      auto arrow = tagged(player, tag);
      ASSERT_EQ(arrow.size(), 1u);
      const CGRect f = arrow[0]->frame();
      driver.tapAt(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
      advance(0.5);
    }
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(itemRequests().size(), requests);
    EXPECT_EQ(player->currentPage(), page);
    // A tap beside the arrows still reaches the page.
    driver.tapAt(CGPointMake(size.width / 2, size.height / 2));
    advance(0.5);
    EXPECT_EQ(reached, 1);
  }
}

TEST_F(PlayerTest, RepliesOutsideTheServersOwn) {
  auto player = openFromWeek(0);
  ASSERT_TRUE(player);
  swipe(player, SwipeDirection::Left);  // code 2, in between
  advance(1.1);
  const auto idBefore = player->TeachingTaskItemId();
  ASSERT_EQ(idBefore, "11112");

  struct Case {
    const char* what;
    Value reply;
  };
  const Case noPage[] = {{"code 9", Value{{"code", 9}, {"message", ""}, {"data", Value::object()}}},
                         {"no code", Value{{"message", "操作成功"}, {"data", Value::object()}}}};
  for (const auto& c : noPage) {
    SCOPED_TRACE(c.what);
    const std::size_t made = pages.size();
    player->handleReply(c.reply);
    advance(0.5);
    EXPECT_EQ(player->title(), "词汇");  // kept
    EXPECT_EQ(pages.size(), made);
    EXPECT_TRUE(tagged(player, KpTaskItemController::kPageTag).empty());
    EXPECT_EQ(tagged(player, KpTaskItemController::kLeftArrowTag).size(), 1u);
    EXPECT_TRUE(player->childViewControllers().empty());
    EXPECT_TRUE(ProgressHUD::allHUDsForView(player->view()).empty());
  }

  // A marker with a page code: the marker wins; nothing built, no foot-print, ids kept.
  player->handleReply(Value{{"code", 2}, {"data", Value::array({Value{{"TeachingTaskItemId", 99}}})}});
  advance(1.1);
  const std::size_t made = pages.size();
  auto page = player->currentPage();
  NSRunLoop::main().runUntilIdle();
  const std::size_t printsBefore = footPrints().size();
  player->handleReply(Value{{"code", 3}, {"message", kLast}, {"data", Value{{"TeachingTaskItemId", 98}}}});
  EXPECT_TRUE(toastShows(kLast));
  EXPECT_TRUE(player->isLastTrain());
  EXPECT_EQ(pages.size(), made);
  EXPECT_EQ(player->currentPage(), page);
  EXPECT_EQ(player->title(), "词汇");
  EXPECT_EQ(player->TeachingTaskItemId(), "99");
  advance(0.5);
  EXPECT_EQ(footPrints().size(), printsBefore);
  letToastGo();

  // Code 2 with an empty array: an empty word page, the place kept.
  player->handleReply(Value{{"code", 2}, {"message", "操作成功"}, {"data", Value::array()}});
  advance(1.1);
  EXPECT_EQ(pages.size(), made + 1);
  EXPECT_EQ(pages.back().code, 2);
  EXPECT_EQ(player->TeachingTaskItemId(), "99");
  EXPECT_EQ(player->teachingTaskId, "1111");
}

// "知识点" holds one item: its first reply carries the last-item marker and is shown like any first.
TEST_F(PlayerTest, AOneItemTask) {
  auto player = openFromWeek(1);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->title(), "知识点");
  EXPECT_FALSE(toastShows(kLast));
  EXPECT_TRUE(player->isOneTrain());
  EXPECT_FALSE(player->isLastTrain());
  EXPECT_EQ(player->currentPage()->className(), "KpKnowledgeController");
  advance(1.1);
  swipe(player, SwipeDirection::Left);
  ASSERT_EQ(itemRequests().size(), 2u);
  EXPECT_EQ(field(itemRequests().back(), "Type"), "Next");
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskItemId"), "11121");
  EXPECT_TRUE(toastShows(kLast));
}

// A module without items asks whether to go back: "否" stays, "是" pops.
TEST_F(PlayerTest, AnEmptyModuleOffersToGoBack) {
  for (const std::string button : {"否", "是"}) {
    SCOPED_TRACE(button);
    auto player = openFree(101, 5);  // "写作" of unit 101 is empty
    ASSERT_TRUE(player);
    EXPECT_TRUE(driver.hasText("您选择的选项没有任务"));
    EXPECT_TRUE(driver.hasText("是否返回上一级"));
    EXPECT_TRUE(ProgressHUD::allHUDsForView(player->view()).empty());
    ASSERT_TRUE(driver.pressAlertButton(button));
    advance(1);
    if (button == "否") {
      EXPECT_EQ(topScreen(), player);
      player->backClick();
      advance(1);
    }
    EXPECT_NE(topScreen(), player);
  }
}

// A first request that fails leaves only the background; a swipe asks again.
TEST_F(PlayerTest, AFailedFirstRequest) {
  server.reset();
  auto player = open(Value{{"teachingTaskId", "1111"}, {"bType", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}});
  ASSERT_TRUE(player);
  EXPECT_TRUE(toastShows("请求失败"));
  EXPECT_EQ(player->title(), "");
  EXPECT_TRUE(tagged(player, KpTaskItemController::kLeftArrowTag).empty());
  EXPECT_TRUE(ProgressHUD::allHUDsForView(player->view()).empty());
  letToastGo();
  for (auto direction : {SwipeDirection::Right, SwipeDirection::Left}) {
    const std::size_t before = itemRequests().size();
    swipe(player, direction);
    EXPECT_EQ(itemRequests().size(), before + 1);
    letToastGo();
  }
}

// Two quick swipes send one request, and the item is shown once.
TEST_F(PlayerTest, TwoQuickSwipesSendOneRequest) {
  auto player = openFromWeek(0);
  ASSERT_TRUE(player);
  advance(1.1);
  driver.swipe(SwipeDirection::Left, std::nullopt, 150);
  driver.swipe(SwipeDirection::Left, std::nullopt, 150);
  waitReply(player);
  EXPECT_EQ(itemRequests().size(), 2u);
  EXPECT_EQ(pages.size(), 2u);
  advance(1.1);
  EXPECT_EQ(player->TeachingTaskItemId(), "11112");
}

// The list overlay of a week task lists the week's tasks; a pick starts that task.
TEST_F(PlayerTest, TheWeeksTaskList) {
  auto player = openFromWeek(0);
  ASSERT_TRUE(player);
  advance(1.1);
  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  auto overlay = player->custom();
  EXPECT_EQ(overlay->superview(), appNav()->view());
  EXPECT_EQ(overlay->frame(), UIScreen::mainScreen().bounds());
  for (const char* name : {"单词与句型", "知识点", "单元习题"}) EXPECT_TRUE(driver.hasText(name)) << name;

  ASSERT_TRUE(driver.tap(UILocator::text("知识点")));
  waitReply(player);
  EXPECT_EQ(overlay->superview(), nullptr);
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskId"), "1112");
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskItemId"), "");
  EXPECT_EQ(player->title(), "知识点");
  advance(1.1);

  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  ASSERT_TRUE(driver.tap(UILocator::text("单元习题")));
  waitReply(player);
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskId"), "1113");
  EXPECT_TRUE(driver.hasText("您选择的选项没有任务"));
  ASSERT_TRUE(driver.pressAlertButton("否"));
}

// A pick whose task has no items leaves the shown task to go on; a pick that brings its task
// steps on from its first item by the usual rules.
TEST_F(PlayerTest, APickTakesOverOnlyWhenItsTaskArrives) {
  auto player = openFromWeek(0);
  ASSERT_TRUE(player);
  advance(1.1);
  swipe(player, SwipeDirection::Left);
  advance(1.1);
  ASSERT_EQ(player->TeachingTaskItemId(), "11112");

  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  ASSERT_TRUE(driver.tap(UILocator::text("单元习题")));
  waitReply(player);
  ASSERT_TRUE(driver.pressAlertButton("否"));
  advance(1);
  swipe(player, SwipeDirection::Left);
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskId"), "1111");
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskItemId"), "11112");
  EXPECT_FALSE(driver.hasText("您选择的选项没有任务"));
  EXPECT_EQ(player->TeachingTaskItemId(), "11113");
  EXPECT_EQ(player->title(), "句型");
  advance(1.1);

  const int sounds = pageSounds();
  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  ASSERT_TRUE(driver.tap(UILocator::text("单词与句型")));
  waitReply(player);
  EXPECT_EQ(player->TeachingTaskItemId(), "11111");
  EXPECT_EQ(player->title(), "单词拼背");
  EXPECT_FALSE(player->isOneTrain());
  EXPECT_EQ(pageSounds(), sounds + 1);
  advance(1.1);
  swipe(player, SwipeDirection::Right);
  EXPECT_EQ(field(itemRequests().back(), "Type"), "Prev");
  EXPECT_EQ(field(itemRequests().back(), "TeachingTaskItemId"), "11111");
  EXPECT_TRUE(toastShows(kFirst));
  EXPECT_TRUE(player->isOneTrain());
}

// Free study from the module list: the request, stepping by the server's place ids, the overlay.
TEST_F(PlayerTest, FreeStudyOfAKnowledgeModule) {
  auto player = openFree(101, 0);
  ASSERT_TRUE(player);
  auto first = itemRequests().at(0);
  EXPECT_EQ(field(first, "FreiarbeitId"), "");
  EXPECT_TRUE(hasField(first, "FreiarbeitId"));
  EXPECT_FALSE(hasField(first, "TeachingTaskId"));
  EXPECT_EQ(field(first, "Type"), "Next");
  EXPECT_EQ(field(first, "bType"), "3");
  EXPECT_EQ(field(first, "KnowledgeModule"), "1");
  EXPECT_EQ(field(first, "TextBookUnitId"), "101");
  EXPECT_EQ(field(first, "ClassTextBookIdOrMyTextBookId"), "");
  EXPECT_EQ(pages.back().where, "suiyixue");
  const std::string place = player->freiarbeitId;
  EXPECT_FALSE(place.empty());
  advance(1.1);
  ASSERT_TRUE(runUntil([&] { return footPrints().size() == 1; }));
  EXPECT_EQ(field(footPrints()[0], "TeachingTaskId"), "");
  EXPECT_EQ(field(footPrints()[0], "TeachingTaskItemId"), "101011");

  swipe(player, SwipeDirection::Left);
  EXPECT_EQ(field(itemRequests().back(), "FreiarbeitId"), place);
  EXPECT_EQ(player->TeachingTaskItemId(), "101012");
  advance(1.1);
  swipe(player, SwipeDirection::Left);
  EXPECT_TRUE(toastShows(kLast));
  letToastGo();

  // The overlay lies over the navigation bar, one 70-point row per module.
  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  auto table = player->MyTable();
  EXPECT_EQ(table->numberOfRowsInSection(0), 8);
  EXPECT_EQ(table->rowHeight, 70);
  EXPECT_TRUE(driver.isVisible(player->custom()));
  // A tap on the dimmed area, then one on the frame picture, close it.
  driver.tapAt(CGPointMake(5, 5));
  EXPECT_EQ(player->custom()->superview(), nullptr);
  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  driver.tapAt(CGPointMake(UIScreen::mainScreen().bounds().size.width / 2, 76));
  EXPECT_EQ(player->custom()->superview(), nullptr);

  // Row 3 starts its module at its first item.
  ASSERT_TRUE(driver.tap(UILocator::label("任务列表")));
  ASSERT_TRUE(driver.tap(UILocator::text("句型")));
  waitReply(player);
  EXPECT_EQ(player->custom()->superview(), nullptr);
  EXPECT_EQ(player->knowledgeModule, "3");
  EXPECT_EQ(field(itemRequests().back(), "KnowledgeModule"), "3");
  EXPECT_EQ(field(itemRequests().back(), "FreiarbeitId"), "");
  EXPECT_EQ(player->title(), "句型");
}

// Opened from a class task: no task list, so no list button.
TEST_F(PlayerTest, AClassTaskHasNoListButton) {
  auto player = open(Value{{"teachingTaskId", "1111"}, {"bType", "1"}, {"isNull", "12"},
                           {"ClassTextBookIdOrMyTextBookId", "1"}});
  ASSERT_TRUE(player);
  EXPECT_EQ(player->isNull, "12");
  EXPECT_EQ(player->navigationItem()->rightBarButtonItem, nullptr);
  EXPECT_EQ(player->title(), "单词拼背");
}

// The server answers only for the user's own tasks and free-study places.
TEST_F(PlayerTest, TheServerChecksEveryIdAgainstTheUser) {
  auto player = openFree(101, 0);
  ASSERT_TRUE(player);
  const std::string place = player->freiarbeitId;
  ASSERT_FALSE(place.empty());
  auto refused = [](const Value& reply) {
    return reply.value("success", true) == false && intValue(reply["code"]) == 0 && reply["data"].is_null();
  };
  // A task of another textbook than the owner's, an item of another task, a locked unit.
  EXPECT_TRUE(refused(get("/TextBook/TeachingTaskItem", Value{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", ""},
                                                              {"ClassTextBookIdOrMyTextBookId", "2"}, {"bType", "1"},
                                                              {"Type", "Next"}})));
  EXPECT_TRUE(refused(get("/TextBook/TeachingTaskItem", Value{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11121"},
                                                              {"ClassTextBookIdOrMyTextBookId", "1"}, {"bType", "1"},
                                                              {"Type", "Next"}})));
  EXPECT_TRUE(refused(get("/TextBook/TeachingTaskItem", Value{{"FreiarbeitId", ""}, {"TextBookUnitId", "103"},
                                                              {"KnowledgeModule", "1"}, {"bType", "3"},
                                                              {"Type", "Next"}, {"ClassTextBookIdOrMyTextBookId", ""}})));
  auto footPrint = [this](const std::string& task, const std::string& item, const std::string& owner) {
    return get("/TeachingTask/TeachingTaskItemFootPrint",
               Value{{"TeachingTaskId", task}, {"TeachingTaskItemId", item}, {"ClassTextBookIdOrMyTextBookId", owner}})
        .value("success", false);
  };
  EXPECT_TRUE(footPrint("1111", "11111", "1"));
  EXPECT_TRUE(footPrint("1113", "", "1"));
  EXPECT_TRUE(footPrint("", "101011", ""));
  EXPECT_FALSE(footPrint("1111", "11121", "1"));
  EXPECT_FALSE(footPrint("1111", "11111", "2"));
  EXPECT_FALSE(footPrint("", "103011", ""));
  EXPECT_FALSE(footPrint("", "11111", ""));

  // Another pupil cannot step from this pupil's place.
  bool done = false;
  KpNetwork::POSTWithURL("/Account/Login",
                         Value{{"Mobile", "13800000002"}, {"UserName", "xiaohong"}, {"UserType", "Student-"},
                               {"Password", KpUtil::encryptPassWord("123456")}},
                         [&](const Value& reply) {
                           NSUserDefaults::standardUserDefaults().setObject(reply["data"], "KpuserInfo");
                           done = true;
                         });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(refused(get("/TextBook/TeachingTaskItem", Value{{"FreiarbeitId", place}, {"TextBookUnitId", "101"},
                                                              {"KnowledgeModule", "1"}, {"bType", "3"},
                                                              {"Type", "Next"}, {"ClassTextBookIdOrMyTextBookId", ""}})));
}
