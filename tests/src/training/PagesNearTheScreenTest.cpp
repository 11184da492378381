// The training screen's pages are built as they come near the screen: what opens, what a swipe
// adds, what stays on a page that left the view, and what reads every question whatever is built.
#include "TrainingFixture.h"

#include <set>

#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"

class PagesNearTheScreenTest : public TrainingTest {
 protected:
  void swipe(SwipeDirection d) { driver.swipe(d, UILocator::at(CGPointMake(187, 250)), 120); }
  // The pages built, and the pages in the pager's view.
  static std::set<std::size_t> built(const std::shared_ptr<KpZTrainingViewController>& vc) {
    std::set<std::size_t> out;
    for (std::size_t i = 0; i < vc->pager()->pageCount(); ++i) {
      if (vc->pager()->isBuilt(i)) out.insert(i);
    }
    return out;
  }
  static std::set<std::size_t> inView(const std::shared_ptr<KpZTrainingViewController>& vc) {
    std::set<std::size_t> out;
    auto pager = vc->pager();
    for (std::size_t i = 0; i < pager->pageCount(); ++i) {
      if (pager->isBuilt(i) && pager->viewControllers[i]->view()->superview() == pager->scrollView) out.insert(i);
    }
    return out;
  }
  std::string title(const std::shared_ptr<KpZTrainingViewController>& vc) { return vc->pager()->tiMuLabel->text(); }
  std::string counter(const std::shared_ptr<KpZTrainingViewController>& vc) { return vc->pager()->topLabel->text(); }
};

TEST_F(PagesNearTheScreenTest, SwipesBuildThePagesTheyReachAndKeepOnlyTheNearOnesInView) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  ASSERT_EQ(vc->pager()->pageCount(), 10u);
  EXPECT_EQ(built(vc), (std::set<std::size_t>{0, 1}));
  EXPECT_EQ(inView(vc), (std::set<std::size_t>{0, 1}));

  // Each swipe readies the page after the one slid to; the pages two away leave the view.
  struct Step {
    int page;
    std::set<std::size_t> built, inView;
  };
  const Step steps[] = {
      {1, {0, 1, 2}, {0, 1, 2}},
      {2, {0, 1, 2, 3}, {1, 2, 3}},
      {3, {0, 1, 2, 3, 4}, {2, 3, 4}},
  };
  for (const auto& step : steps) {
    swipe(SwipeDirection::Left);
    finishAnimations();
    EXPECT_EQ(vc->currentPage(), step.page);
    EXPECT_EQ(counter(vc), std::to_string(step.page + 1) + "/10");
    EXPECT_EQ(built(vc), step.built) << step.page;
    EXPECT_EQ(inView(vc), step.inView) << step.page;
  }
  // Back to the first page: the pages left behind come back into view as they were.
  for (int i = 0; i < 3; ++i) {
    swipe(SwipeDirection::Right);
    finishAnimations();
  }
  EXPECT_EQ(vc->currentPage(), 0);
  EXPECT_EQ(title(vc), "1.听力题");
  EXPECT_EQ(inView(vc), (std::set<std::size_t>{0, 1}));
  EXPECT_TRUE(reveal("In the park."));
}

// The count of unanswered questions before a submit covers the whole paper, the pages never
// built included; an answer given on a page that then left the view stays on it.
TEST_F(PagesNearTheScreenTest, AnswersAndTheUnansweredCountDoNotDependOnWhatIsBuilt) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const auto test = *vc->testTrain();
  long long questions = 0;
  for (const auto& group : test.questionGroupListArray) questions += static_cast<long long>(group.qusetionListArray.size());
  const long long total = vc->totalQuestions();
  ASSERT_GT(total, 0);
  EXPECT_LE(total, questions);

  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  const std::size_t posted = sentTo("/Examination/SubmitStudentExaminationQuestion").size();
  auto chosen = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("In the park.")));
  ASSERT_TRUE(chosen);
  for (int i = 0; i < 3; ++i) {
    swipe(SwipeDirection::Left);
    finishAnimations();
  }
  ASSERT_FALSE(inView(vc).count(0));
  EXPECT_EQ(built(vc).size(), 5u);  // of 10

  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total - 1) + "题未答"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("取消"));

  for (int i = 0; i < 3; ++i) {
    swipe(SwipeDirection::Right);
    finishAnimations();
  }
  ASSERT_TRUE(reveal("In the park."));
  auto again = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("In the park.")));
  ASSERT_EQ(again, chosen);  // the same page, not one built anew
  EXPECT_TRUE(again->isSelected());
  EXPECT_EQ(again->currentImage() ? again->currentImage()->name() : "", "dui");
  EXPECT_FALSE(again->superview()->isUserInteractionEnabled());
  EXPECT_EQ(sentTo("/Examination/SubmitStudentExaminationQuestion").size(), posted);
  EXPECT_EQ(vc->totalQuestions(), total - 1);
}

// A test resumed at a later group builds the pages around that group only; the first page, built
// on the way back, does not take over the group title before the slide to it ends.
TEST_F(PagesNearTheScreenTest, AResumedTestBuildsAroundItsGroup) {
  const std::string item = dbText("SELECT key_item FROM exam_papers WHERE id = 500");
  auto vc = openTraining(Value{{"type", "5"}, {"teachingTaskId", "1111"}, {"teachingTaskItemId", item},
                               {"ClassTextBookIdOrMyTextBookId", "1"}, {"where", "renwuliebiao"}});
  ASSERT_TRUE(vc->testTrain());
  ASSERT_EQ(vc->currentPage(), 2);
  EXPECT_EQ(built(vc), (std::set<std::size_t>{1, 2, 3}));
  EXPECT_EQ(title(vc), "3.");
  EXPECT_TRUE(driver.hasText("She ___ a teacher."));

  swipe(SwipeDirection::Right);
  advance(0.3);
  EXPECT_TRUE(vc->pager()->isBuilt(0));
  EXPECT_EQ(title(vc), "3.");
  EXPECT_EQ(counter(vc), "3/5");
  finishAnimations();
  EXPECT_EQ(title(vc), "2.");
  swipe(SwipeDirection::Right);
  finishAnimations();
  EXPECT_EQ(vc->currentPage(), 0);
  EXPECT_EQ(counter(vc), "1/5");
  EXPECT_EQ(title(vc), "1.");
  EXPECT_EQ(inView(vc), (std::set<std::size_t>{0, 1}));
}
