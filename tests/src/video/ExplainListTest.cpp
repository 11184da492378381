// The explanation list end to end against the demo server: question buttons per row, reused
// cells, opening the video and test training, an empty unit, the study plan's way in.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Lib/VideoPlayer/DWCustomPlayerViewController.h"
#include "VideoFixture.h"
#include "foundation/NSRunLoop.h"
#include "support/KpScreenSlots.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "video/KpZVideoCell.h"
#include "study/Kp_TwoController.h"
#include "training/KpTrainingScreens.h"
#include "video/KpZVideoViewController.h"

namespace {

// The tags of the visible question buttons of a cell.
std::vector<long> visibleButtons(const std::shared_ptr<UITableViewCell>& cell) {
  std::vector<long> tags;
  // Question buttons sit under tags 11 through 15, so a cell offers at most five. A button counts
  // only when it exists and its alpha is above 0.5, so a faded-out button counts as absent. Tags
  // are pushed in ascending order, so the result compares directly with lists such as {11, 12,
  // 13}.
  for (long tag = 11; tag <= 15; ++tag) {
    auto b = cell->contentView()->viewWithTag(tag);
    if (b && b->alpha() > 0.5) tags.push_back(tag);
  }
  return tags;
}

}  // namespace

// Helpers for the explanation list screen, built on VideoTest's driver, navigation stack and
// request log.
class ExplainListTest : public VideoTest {
 protected:
  // Builds the list through KpScreenSlots, passing the unit as textBookUnitId, then pushes it
  // animated and advances half a second so the push completes. It returns null when the slot gives
  // no KpZVideoViewController, and callers assert on that.
  std::shared_ptr<KpZVideoViewController> openList(const std::string& unit) {
    auto list = std::dynamic_pointer_cast<KpZVideoViewController>(
        KpScreenSlots::make("KpZVideoViewController", Value{{"textBookUnitId", unit}}));
    if (!list) return nullptr;
    nav()->pushViewController(list, true);
    advance(0.5);
    return list;
  }
  // Searches both the on-screen texts and the toast texts, so a message is found whether it
  // appears as a label or as a toast.
  bool anyTextContains(const std::string& part) {
    for (const auto& t : driver.texts()) {
      if (t.find(part) != std::string::npos) return true;
    }
    for (const auto& t : driver.toastTexts()) {
      if (t.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool waitForToast(const std::string& text) {
    return settle([&] { return toastShows(text); });
  }
  // Returns the cell of row r in section 0, or null when the weakly held table has expired or no
  // cell comes back for that row.
  std::shared_ptr<UITableViewCell> row(const std::shared_ptr<KpZVideoViewController>& list, long r) {
    auto table = list->tableView.lock();
    return table ? table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)) : nullptr;
  }
};

TEST_F(ExplainListTest, RowsOfferAButtonPerQuestionAndOpenThePlayerAndTraining) {
  // The player's slot is replaced so that tapping a row records the class name and arguments in
  // opened and pushes a bare controller.
  KpScreenSlots::set("DWCustomPlayerViewController", [this](const Value& args) {
    opened.push_back({"DWCustomPlayerViewController", args});
    return std::make_shared<UIViewController>();
  });
  auto list = openList("101");
  ASSERT_TRUE(list);
  // The request is asynchronous, so the test waits until all three videos of unit 101 have
  // arrived.
  ASSERT_TRUE(settle([&] { return list->videoListArray.size() == 3; }));
  EXPECT_TRUE(driver.hasText("讲解视频"));
  EXPECT_TRUE(driver.hasText("一般现在时讲解"));
  EXPECT_EQ(sentTo("/TeachingTask/ExplainVideoList").size(), 1u);
  EXPECT_NE(sentTo("/TeachingTask/ExplainVideoList")[0].url.find("TextBookUnitId=101"), std::string::npos);

  // Row 0 has three questions and row 1 has five, which uses every tag. Row 2 has none, and its
  // example label is checked below to be empty.
  const std::vector<long> expected[] = {{11, 12, 13}, {11, 12, 13, 14, 15}, {}};
  for (long r = 0; r < 3; ++r) {
    auto cell = row(list, r);
    ASSERT_TRUE(cell) << r;
    EXPECT_EQ(visibleButtons(cell), expected[r]) << r;
  }
  auto last = std::dynamic_pointer_cast<KpZVideoCell>(row(list, 2));
  EXPECT_EQ(last->exampleLbl.lock()->text(), "");
  EXPECT_EQ(std::dynamic_pointer_cast<KpZVideoCell>(row(list, 0))->exampleLbl.lock()->text(), KpZVideoCell::kExampleText);

  // The second question of the first video: test training of kind 11, pushed animated.
  auto second = std::dynamic_pointer_cast<UIButton>(row(list, 0)->contentView()->viewWithTag(12));
  ASSERT_TRUE(driver.tap(second));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpZTrainingViewController");
  EXPECT_EQ(opened[0].args["type"], "11");
  EXPECT_EQ(opened[0].args["targetId"], "KPC001");
  // The question id is compared through dump(), which is the text form of its JSON value.
  EXPECT_EQ(opened[0].args["questionId"], list->videoListArray[0].questionListArray[1].questionId.dump());
  EXPECT_TRUE(second->backgroundImageForState(UIControlStateNormal)->name().find("videoButton1") != std::string::npos);
  // The push is given time to finish, then popped without animation, and the run loop is drained
  // so that the next tap reaches the list.
  advance(1.0);
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();

  // A row: the player with its video, without animation, the bottom bar hidden.
  ASSERT_TRUE(driver.tap(row(list, 1)));
  // The training entry from the earlier tap stays first, so the player is the second entry.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].className, "DWCustomPlayerViewController");
  EXPECT_EQ(opened[1].args["videoId"], "KPV0003");
  EXPECT_EQ(opened[1].args["videoTitle"], "");
  EXPECT_TRUE(topScreen()->hidesBottomBarWhenPushed);
}

TEST_F(ExplainListTest, AReusedCellOffersOnlyItsOwnQuestions) {
  // The small screen fits only a few rows, so scrolling further forces cells to be reused.
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  auto list = openList("101");
  ASSERT_TRUE(list);
  ASSERT_TRUE(settle([&] { return list->videoListArray.size() == 3; }));
  // More rows than fit, so that cells are reused: the rows repeat the three videos.
  auto base = list->videoListArray;
  // The three videos are appended three more times, giving twelve rows.
  for (int i = 0; i < 3; ++i) list->videoListArray.insert(list->videoListArray.end(), base.begin(), base.end());
  auto table = list->tableView.lock();
  table->reloadData();
  NSRunLoop::main().runUntilIdle();
  for (long r = 0; r < static_cast<long>(list->videoListArray.size()); ++r) {
    // Each row is scrolled into view and laid out so that its cell exists and has been configured
    // for row r, often from a cell that last showed another video.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0), UITableViewScrollPosition::Bottom, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0));
    ASSERT_TRUE(cell) << r;
    // The expected count is capped at five because there are only five button tags. A video with
    // seven questions would still show five buttons.
    const std::size_t n = std::min<std::size_t>(5, list->videoListArray[static_cast<std::size_t>(r)].questionListArray.size());
    EXPECT_EQ(visibleButtons(cell).size(), n) << r;
  }
}

TEST_F(ExplainListTest, AUnitWithoutVideosSaysSo) {
  auto list = openList("102");
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitForToast("该单元暂无讲解视频"));
  EXPECT_TRUE(list->videoListArray.empty());
}

TEST_F(ExplainListTest, AQuestionButtonOpensARealTest) {
  // The real training screens are put back in their slots, so a question tap opens a working test.
  KpTrainingScreens::registerAll();  // the real test-training screen again
  auto list = openList("101");
  ASSERT_TRUE(settle([&] { return list->videoListArray.size() == 3; }));
  for (long r : {0L, 1L}) {
    // The test taps the last button each row offers: tag 13 in row 0 and tag 15 in row 1.
    auto button = row(list, r)->contentView()->viewWithTag(r == 0 ? 13 : 15);
    ASSERT_TRUE(driver.tap(button));
    // Each tap must add exactly one /Examination/ET request, so there are r + 1 requests in total
    // after row r.
    ASSERT_TRUE(settle([&] { return sentTo("/Examination/ET").size() == static_cast<std::size_t>(r + 1); }));
    advance(1.0);
    ASSERT_TRUE(settle([&] { return anyTextContains("Choose the word"); })) << r;
    EXPECT_FALSE(anyTextContains("暂无试题"));
    // The test pops back to the list without animation so that the next row's cell is on screen
    // again.
    nav()->popToViewController(list, false);
    advance(1.0);
  }
}

TEST_F(ExplainListTest, TheWeekTaskListOpensTheListAndARowPlaysItsVideo) {
  auto nav = this->nav();
  auto list = std::make_shared<Kp_TwoController>();
  // The plan and week ids match those used by the weekly test's browse request, and the study plan
  // leads to unit 101.
  list->teachingPlanId = list->teachingPlanWeekId = "11";
  list->weekId = "1";
  list->ClassTextBookIdOrMyTextBookId = "1";
  nav->pushViewController(list, false);
  ASSERT_TRUE(settle([&] { return list->task.has_value(); }));
  advance(1.0);
  // The menu has to be opened before its play item can be tapped.
  ASSERT_TRUE(driver.tap(UILocator::image("menu")));
  ASSERT_TRUE(driver.tap(UILocator::image("play")));
  advance(0.5);
  auto videos = std::dynamic_pointer_cast<KpZVideoViewController>(topScreen());
  ASSERT_TRUE(videos);
  EXPECT_EQ(videos->textBookUnitId, "101");
  ASSERT_TRUE(settle([&] { return driver.hasText("名词复数讲解"); }));
  advance(1.0);
  // A screenshot is taken only when KP_VIDEO_SHOTS names a directory.
  if (const char* dir = std::getenv("KP_VIDEO_SHOTS")) driver.screenshot(std::string(dir) + "/explain-list.png");

  ASSERT_TRUE(driver.tap(UILocator::text("名词复数讲解")));
  auto player = std::dynamic_pointer_cast<DWCustomPlayerViewController>(topScreen());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->videoId, "KPV0003");
  ASSERT_TRUE(settle([&] { return !videoLoads().empty(); }));
  // The clip is loaded from the demo server's base URL.
  EXPECT_EQ(videoLoads().back(), server->baseUrl() + "/media/video/clip3-180.mkv");
  ASSERT_TRUE(driver.tap(player->backButton));
  advance(1.0);
  EXPECT_EQ(topScreen(), videos);
  // Going back from the player must bring the navigation bar back.
  EXPECT_FALSE(nav->isNavigationBarHidden());
}
