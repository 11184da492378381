// The knowledge-point page: its layout at two screen sizes, its videos and its way into test
// training.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerFixture.h"
#include "foundation/NSRunLoop.h"
#include "study/KpKnowledgeController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace {

double maxY(const CGRect& r) { return r.origin.y + r.size.height; }

::testing::AssertionResult near(const CGRect& a, const CGRect& b) {
  // Takes the largest difference over the four components. Under 1e-6 passes, so the fractional
  // widths from (W - 80) / 3 still compare equal. On failure, both rects are printed.
  const double d = std::max({std::abs(a.origin.x - b.origin.x), std::abs(a.origin.y - b.origin.y),
                             std::abs(a.size.width - b.size.width), std::abs(a.size.height - b.size.height)});
  if (d < 1e-6) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                       << a.size.height << ") vs (" << b.origin.x << ", " << b.origin.y << ", "
                                       << b.size.width << ", " << b.size.height << ")";
}

// Each example gets the video KPV0002 except index 1, which gets an empty one. Any call with two
// or more examples therefore has exactly one example without video.
KpKnowledge knowledgeWith(int examples, const std::string& video) {
  Value list = Value::array();
  for (int i = 0; i < examples; ++i) list.push_back(Value{{"Video", i == 1 ? "" : "KPV0002"}});
  return KpKnowledge::initWithDictionary(Value{{"Name", "一般现在时"},
                                               {"Analysis", std::string(3000, 'x')},
                                               {"Video", video},
                                               {"TeachingTaskId", 1},
                                               {"TeachingTaskItemId", 2},
                                               {"ClassTextBookIdOrMyTextBookId", ""},
                                               {"FreiarbeitId", "abc"},
                                               {"VideoQuestionList", list}});
}

class KnowledgeTest : public PlayerTest {
 protected:
  // where and knowledge are set before the push. runUntilIdle lets the push finish before the
  // caller reads frames.
  std::shared_ptr<KpKnowledgeController> push(const KpKnowledge& k, const std::string& where = "suiyixue") {
    auto page = KpKnowledgeController::create();
    page->where = where;
    page->knowledge = k;
    // Pushed by itself here; in the player it is a child screen, which the bar does not inset.
    page->automaticallyAdjustsScrollViewInsets = false;
    appNav()->pushViewController(page, false);
    NSRunLoop::main().runUntilIdle();
    return page;
  }
  static std::shared_ptr<UIButton> example(const std::shared_ptr<KpKnowledgeController>& page, int i) {
    // Example buttons are found by the tag kExampleTagBase + i. A null result past the last
    // example is how the tests check the count.
    return std::dynamic_pointer_cast<UIButton>(page->view()->viewWithTag(KpKnowledgeController::kExampleTagBase + i));
  }
  // A view under `root` by its accessibility label, visible or not.
  static std::shared_ptr<UIView> labelled(const std::shared_ptr<UIView>& root, const std::string& label) {
    // Depth-first search in subview order; the first match is returned.
    if (root->accessibilityLabel == label) return root;
    for (const auto& v : root->subviews()) {
      if (auto found = labelled(v, label)) return found;
    }
    return nullptr;
  }
  // The play icon on a button.
  static std::shared_ptr<UIView> icon(const std::shared_ptr<UIButton>& b) {
    // Returns the first UIImageView among the button's direct subviews, or null. Callers call
    // isHidden on the result directly.
    for (const auto& v : b->subviews()) {
      if (std::dynamic_pointer_cast<UIImageView>(v)) return v;
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(KnowledgeTest, FiveExamplesInRowsOfThreeAndTwoAtBothScreenSizes) {
  for (CGSize size : {CGSizeMake(375, 667), CGSizeMake(320, 480)}) {
    SCOPED_TRACE(size.width);
    // The size is set before the page is pushed, so each pass lays out a fresh page at that size.
    UIScreen::mainScreen().setSize(size);
    const double W = size.width, H = size.height;
    auto page = push(knowledgeWith(5, "KPV0001"));
    auto s = page->scrollView();
    EXPECT_EQ(s->frame(), CGRectMake(0, 60, W, H - 60));
    shot("knowledge-" + std::to_string(int(W)));
    // Three buttons with 20 between them, starting at x 10, end at W - 30. For W 375: bw 98.33, x
    // 10, 128.33 and 246.67. Index 3 and 4 go to the second row, 60 lower.
    const double bw = (W - 80) / 3;
    auto first = example(page, 0);
    ASSERT_TRUE(first);
    // Rows are checked relative to the first button, so only the spacing is fixed, not where the
    // examples start.
    const double top = first->frame().origin.y;
    for (int i = 0; i < 5; ++i) {
      auto b = example(page, i);
      ASSERT_TRUE(b) << i;
      EXPECT_TRUE(near(b->frame(), CGRectMake(10 + (i % 3) * (bw + 20), top + (i / 3) * 60, bw, 40))) << i;
    }
    EXPECT_FALSE(example(page, 5));
    auto section = first->superview();
    // The box is a third of the screen high; the section starts 20 below it and ends 20 below the
    // second row; the training button sits right under it, 160 from the right edge.
    const double boxBottom = 70 + H / 3;
    // For H 667 the box ends at 70 + 222.33 = 292.33, so the section starts at 312.33. Its height
    // is the bottom of button 4 (in section coordinates) plus 20.
    EXPECT_TRUE(near(section->frame(), CGRectMake(10, boxBottom + 20, W - 20, maxY(example(page, 4)->frame()) + 20)));
    auto enter = std::dynamic_pointer_cast<UIButton>(labelled(page->view(), "进入训练"));
    ASSERT_TRUE(enter);
    EXPECT_TRUE(near(enter->frame(), CGRectMake(W - 160, maxY(section->frame()), 130, 50)));
    EXPECT_EQ(s->contentSize(), CGSizeMake(W, maxY(enter->frame()) + 20));
    // The example without video shows no icon and does nothing.
    EXPECT_FALSE(icon(example(page, 0))->isHidden());
    EXPECT_TRUE(icon(example(page, 1))->isHidden());
    // Tapping the example without video records no screen and shows no toast.
    example(page, 1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(screens.empty());
    EXPECT_TRUE(driver.toastTexts().empty());
    // Popping leaves the navigation stack clean for the next screen size.
    appNav()->popViewControllerAnimated(false);
  }
}

TEST_F(KnowledgeTest, NoExamplesEndTheSectionUnderItsHeading) {
  auto page = push(knowledgeWith(0, "KPV0001"));
  EXPECT_FALSE(example(page, 0));
  auto heading = driver.find(UILocator::text("———— 经典例题 ————"));
  ASSERT_TRUE(heading);
  // With no examples, the section ends 20 below the heading.
  EXPECT_EQ(heading->superview()->frame().size.height, maxY(heading->frame()) + 20);
}

TEST_F(KnowledgeTest, VideosAndTrainingOpenThroughTheirSlots) {
  // "renwuliebiao" is passed as `where` so that the training arguments below can be checked to
  // carry it.
  auto page = push(knowledgeWith(3, "KPV0001"), "renwuliebiao");
  ASSERT_TRUE(driver.tap(UILocator::label("讲解视频")));
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].slot, "DWCustomPlayerViewController");
  EXPECT_EQ(screens[0].args, (Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}));
  EXPECT_TRUE(screens[0].screen->hidesBottomBarWhenPushed);
  EXPECT_EQ(screens[0].screen->appearedAnimated, false);
  appNav()->popViewControllerAnimated(false);

  // Example 2 has KPV0002, since only index 1 is empty.
  example(page, 2)->sendActionsForControlEvents(UIControlEventTouchUpInside);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1].args["videoId"], "KPV0002");
  appNav()->popViewControllerAnimated(false);
  // Lets the pop finish before the page is scrolled.
  NSRunLoop::main().runUntilIdle();

  // Scrolls to the bottom (content height minus frame height) so that 进入训练 is on screen for
  // driver.tap.
  page->scrollView()->setContentOffset(CGPointMake(0, page->scrollView()->contentSize().height - page->scrollView()->frame().size.height));
  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[2].slot, "KpZTrainingViewController");
  // The task ids given as the numbers 1 and 2 in knowledgeWith arrive as the strings "1" and "2".
  EXPECT_EQ(screens[2].args, (Value{{"type", "5"},
                                    {"where", "renwuliebiao"},
                                    {"teachingTaskId", "1"},
                                    {"teachingTaskItemId", "2"},
                                    {"ClassTextBookIdOrMyTextBookId", ""},
                                    {"freiarbeitId", "abc"}}));
  // Training appears animated, while the video player above did not.
  EXPECT_EQ(screens[2].screen->appearedAnimated, true);
}

TEST_F(KnowledgeTest, AnEmptyVideoToastsInsteadOfPlaying) {
  push(knowledgeWith(0, ""));
  auto videoButton = driver.find(UILocator::label("讲解视频"));
  ASSERT_TRUE(videoButton);
  // An empty video shows no play icon on the video button either.
  EXPECT_TRUE(icon(std::dynamic_pointer_cast<UIButton>(videoButton))->isHidden());
  ASSERT_TRUE(driver.tap(videoButton));
  EXPECT_TRUE(toastShows("该视频正在升级,敬请期待!"));
  EXPECT_TRUE(screens.empty());
}

// The knowledge point of the week's "知识点" task, as the player shows it.
TEST_F(KnowledgeTest, TheTasksKnowledgePointInThePlayer) {
  auto player = openFromWeek(1);
  ASSERT_TRUE(player);
  advance(1.1);
  auto page = std::dynamic_pointer_cast<KpKnowledgeController>(player->currentPage());
  ASSERT_TRUE(page);
  // This task's knowledge point has five examples. The fifth has no play icon.
  EXPECT_EQ(page->knowledge.videoList.size(), 5u);
  EXPECT_TRUE(icon(example(page, 4))->isHidden());
  page->scrollView()->setContentOffset(CGPointMake(0, page->scrollView()->contentSize().height - page->scrollView()->frame().size.height));
  ASSERT_TRUE(driver.tap(UILocator::label("进入训练")));
  ASSERT_EQ(screens.size(), 1u);
  // The player passes "renwuliebiao" as `where`, and the ids come from the week's task.
  EXPECT_EQ(screens[0].args["where"], "renwuliebiao");
  EXPECT_EQ(screens[0].args["teachingTaskItemId"], "11121");
  EXPECT_EQ(screens[0].args["teachingTaskId"], "1112");
  EXPECT_EQ(screens[0].args["ClassTextBookIdOrMyTextBookId"], "1");
}
