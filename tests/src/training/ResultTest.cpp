// The training result and its follow-ups: the number grid, back targets, redo, weak points with
// their wrong questions and videos, and a refused result.
#include "TrainingFixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "support/KpScreenSlots.h"
#include "support/Pixels.h"
#include "study/Kp_TwoController.h"
#include "MyClass/KpZMyChallenge.h"
#include "foundation/NSRunLoop.h"
#include "training/KpZKnowlegeVideoViewController.h"
#include "training/KpZMyWrongViewController.h"
#include "training/KpZTrainResultViewController.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

// Whether the picture's line in the image manifest gives it a caption (a quoted text).
static bool pictureHasCaption(const std::string& name) {
  // If the manifest cannot be opened, the loop never runs and the picture counts as having no
  // caption.
  std::ifstream in(std::string(KP_ROOT_DIR) + "/resources/images/images.manifest");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    // Matches on the first whitespace-separated word, with or without ".png". The first matching
    // line decides, and any double quote anywhere on that line counts as a caption.
    words >> first;
    if (first == name || first == name + ".png") return line.find('"') != std::string::npos;
  }
  return false;
}

class ResultTest : public TrainingTest {
 protected:
  // A direct exercise submitted with its first question right and the rest wrong or open.
  std::string submittedDirectExercise() {
    const std::string task = dbText("SELECT key_task FROM exam_papers WHERE id = 10");
    // Fetches a type-17 exercise for paper 10's task. The helper submits the first option of the
    // first question, then submits the whole examination and returns its id.
    const Value et = api("GET", "/Examination/ET", {{"Type", "17"}, {"TeachingTaskId", task}, {"ClassTextBookIdOrMyTextBookId", "1"}});
    const Value& q = et["data"]["apiQuestionGroupList"][0]["apiQuestionList"][0];
    api("POST", "/Examination/SubmitStudentExaminationQuestion",
        {{"studentExaminationQuestionId", q["StudentExaminationQuestionId"]},
         {"questionSubmitAnswerStr", q["apiQuestionAnswerList"][0]["QuestionAnswerId"]}});
    const std::string id = et["data"]["StudentExaminationId"];
    api("POST", "/Examination/SubmitStudentExamination", {{"studentExaminationId", id}});
    return id;
  }
  std::shared_ptr<KpZTrainResultViewController> openResult(const Value& args) {
    // Waits until either the result has arrived or some toast has non-empty text, then lets the
    // run loop go idle so the screen has laid out. It does not check which of the two happened;
    // callers test vc->result themselves.
    finishAnimations();  // earlier toasts go
    // The screen is built by class name through KpScreenSlots, the same way the app opens it, and
    // is pushed without animation.
    auto vc = std::dynamic_pointer_cast<KpZTrainResultViewController>(KpScreenSlots::make("KpZTrainResultViewController", args));
    nav()->pushViewController(vc, false);
    runUntil([&] {
      const auto toasts = driver.toastTexts();
      return vc->result.has_value() || std::any_of(toasts.begin(), toasts.end(), [](const std::string& t) { return !t.empty(); });
    });
    NSRunLoop::main().runUntilIdle();
    return vc;
  }
};

TEST_F(ResultTest, DirectExerciseGridAtWidth320AndRedoKeepsItsKind) {
  // The gap arithmetic below assumes a width of 320.
  UIScreen::mainScreen().setSize(CGSizeMake(320, 568));
  const std::string id = submittedDirectExercise();
  auto vc = openResult(Value{{"studentExaminationId", id}, {"where", "xitixunlian"}, {"directExercise", "17"}});
  ASSERT_TRUE(vc->result);
  // One of 12 right is 100 / 12 = 8.33…, which is shown as "8.3".
  EXPECT_EQ(vc->resultLabel->text(), "8.3");  // 1 of 12
  EXPECT_TRUE(vc->knowledgeView->isHidden());
  EXPECT_FALSE(vc->error->isHidden());
  std::vector<std::shared_ptr<UIButton>> numbers;
  for (const auto& v : vc->errorList->subviews()) {
    if (auto b = std::dynamic_pointer_cast<UIButton>(v)) numbers.push_back(b);
  }
  ASSERT_EQ(numbers.size(), 12u);
  // Five 35-point buttons per row take 175 points, leaving 320 − 16 − 175 = 129 points for six
  // gaps: 21.5 each.
  const double gap = (320 - 16 - 175) / 6.0;
  EXPECT_DOUBLE_EQ(gap, 21.5);
  EXPECT_EQ(numbers[5]->currentTitle(), "6");
  EXPECT_DOUBLE_EQ(numbers[5]->x(), gap);
  // Button 6 (index 5) starts the second row, so its y is one gap plus one row pitch: 21.5 + 56.5
  // = 78. Index 11 is in the third row: 21.5 + 2 × 56.5 = 134.5.
  EXPECT_DOUBLE_EQ(numbers[5]->y(), gap + (gap + 35));
  EXPECT_DOUBLE_EQ(numbers[11]->y(), gap + 2 * (gap + 35));
  // The grid scrolls just 60 points past the top of its last row.
  EXPECT_DOUBLE_EQ(vc->errorList->contentSize().height, numbers[11]->y() + 60);
  shot("training-grid");
  // Tapping number 2 opens the wrong-question list for this examination, with type "5" and a
  // non-empty question id.
  ASSERT_TRUE(driver.tap(numbers[1]));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "MyErrorListViewController");
  EXPECT_EQ(opened[0].args["type"], "5");
  EXPECT_EQ(opened[0].args["StudentExaminationId"], id);
  EXPECT_FALSE(opened[0].args["studentExaminationQuestionId"].get<std::string>().empty());
  nav()->popViewControllerAnimated(false);
  finishAnimations();

  // A redo keeps the direct exercise and where, but its type is "15". Its ET request carries the
  // earlier StudentExaminationId, and it loads the same 12 questions.
  ASSERT_TRUE(driver.tap(UILocator::text("再练一次")));
  auto redo = std::dynamic_pointer_cast<KpZTrainingViewController>(nav()->topViewController());
  ASSERT_TRUE(redo);
  EXPECT_EQ(redo->type, "15");
  EXPECT_EQ(redo->directExercise, "17");
  EXPECT_EQ(redo->where, "xitixunlian");
  ASSERT_TRUE(runUntil([&] { return redo->examRequestDone; }));
  const auto ets = sentTo("/Examination/ET");
  EXPECT_NE(ets.back().url.find("StudentExaminationId=" + id), std::string::npos);
  ASSERT_TRUE(redo->testTrain());
  EXPECT_EQ(redo->testTrain()->totalQuestions, 12);
}

TEST_F(ResultTest, BackGoesWhereThePracticeBegan) {
  struct Case {
    const char* where;
    const char* top;
    // Each case stacks three plain screens over the root, then the result: five controllers in
    // all. Back leaves 2 for most places and 3 for "tiaozhan" and "suiyixue".
    std::size_t left;  // controllers left on the stack (root, two openers, the training screen, the result)
    bool retry;
  };
  const Case cases[] = {
      {"xitixunlian", "", 2, true}, {"wobeitiaozhan", "", 2, false}, {"renwuliebiao", "yupian", 2, true},
      {"tiaozhan", "", 3, false},   {"suiyixue", "", 3, true},
  };
  for (const auto& c : cases) {
    nav()->popToRootViewControllerAnimated(false);
    for (int i = 0; i < 3; ++i) nav()->pushViewController(std::make_shared<UIViewController>(), false);
    auto vc = openResult(Value{{"studentExaminationId", "9002"}, {"where", c.where}, {"top", c.top}});
    ASSERT_TRUE(vc->result) << c.where;
    // Both retry buttons are hidden exactly when the case expects no retry.
    EXPECT_EQ(vc->tryAgin->isHidden(), !c.retry) << c.where;
    EXPECT_EQ(vc->tryAgain2->isHidden(), !c.retry) << c.where;
    ASSERT_TRUE(driver.tap(UILocator::label("返回")));
    finishAnimations();
    EXPECT_EQ(nav()->viewControllers().size(), c.left) << c.where;
    EXPECT_FALSE(nav()->isNavigationBarHidden()) << c.where;
  }
  // A short stack: back stops at the screen below.
  nav()->popToRootViewControllerAnimated(false);
  openResult(Value{{"studentExaminationId", "9002"}, {"where", "suiyixue"}});
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  finishAnimations();
  EXPECT_EQ(nav()->viewControllers().size(), 1u);
}

// A test opened from the week's task list or from a received challenge, submitted: back from its
// result is the screen it was opened from, never the submitted test, also where the opener is
// the first screen of its stack.
TEST_F(ResultTest, BackFromASubmittedTestReturnsToItsOpener) {
  // Each case builds a fresh opener, so state from an earlier case cannot carry over.
  auto weekList = [] {
    auto list = std::make_shared<Kp_TwoController>();
    list->teachingPlanId = list->teachingPlanWeekId = "11";
    list->weekId = "1";
    list->ClassTextBookIdOrMyTextBookId = "1";
    return std::shared_ptr<UIViewController>(list);
  };
  auto challenges = [] {
    auto page = KpZMyChallenge::create();
    page->classId = "1";
    return std::shared_ptr<UIViewController>(page);
  };
  // The week list counts as ready only when its task has loaded and its table accepts touches;
  // tapping earlier could miss the row.
  auto listReady = [](UIViewController& s) {
    auto& list = dynamic_cast<Kp_TwoController&>(s);
    return list.task.has_value() && list.tableView->isUserInteractionEnabled();
  };
  auto tapTheTest = [&](UIViewController&) { ASSERT_TRUE(driver.tap(UILocator::text("单元习题"))); };
  struct Case {
    const char* opener;
    bool atRoot;
    std::function<std::shared_ptr<UIViewController>()> make;
    std::function<bool(UIViewController&)> ready;
    std::function<void(UIViewController&)> openTest;
  };
  const Case cases[] = {
      {"week list", false, weekList, listReady, tapTheTest},
      {"received challenge", false, challenges,
       [](UIViewController& s) { return dynamic_cast<KpZMyChallenge&>(s).challengedArry.size() == 2; },
       [](UIViewController& s) {
         auto& page = dynamic_cast<KpZMyChallenge&>(s);
         page.tableView_didSelectRowAtIndexPath(page.tableView2, NSIndexPath(0, 1));
       }},
      {"week list first on its stack", true, weekList, listReady, tapTheTest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    nav()->popToRootViewControllerAnimated(false);
    auto opener = c.make();
    // In the "atRoot" case the opener replaces the whole stack, so back has no screen below it to
    // fall to.
    if (c.atRoot) {
      nav()->setViewControllers({opener});
    } else {
      nav()->pushViewController(opener, false);
    }
    ASSERT_TRUE(settle([&] { return c.ready(*opener); }));
    finishAnimations();
    c.openTest(*opener);
    auto test = std::dynamic_pointer_cast<KpZTrainingViewController>(nav()->topViewController());
    ASSERT_TRUE(test);
    ASSERT_TRUE(settle([&] { return test->examRequestDone; }));
    ASSERT_TRUE(test->testTrain());
    // Submitting takes the "确定" button and then the alert's "确定". The loop then waits until a
    // result screen on top holds its data.
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
    finishAnimations();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    std::shared_ptr<KpZTrainResultViewController> result;
    ASSERT_TRUE(settle([&] {
      result = std::dynamic_pointer_cast<KpZTrainResultViewController>(nav()->topViewController());
      return result && result->result.has_value();
    }));
    finishAnimations();
    ASSERT_TRUE(driver.tap(UILocator::label("返回")));
    finishAnimations();
    // Compared by pointer: the top must be the very opener that was built for this case.
    EXPECT_EQ(nav()->topViewController(), opener);
  }
}

TEST_F(ResultTest, WeakPointsOpenTheirWrongQuestionsAndVideos) {
  // The submitted weekly test of week 2: one question right, one left open.
  auto vc = openResult(Value{{"studentExaminationId", "9002"}, {"where", "xitixunlian"}, {"weekIndex", "2"}, {"teachingPlanId", "11"}});
  ASSERT_TRUE(vc->result);
  // The checks below need at least one weak point; the first one drives the wrong-question screen.
  ASSERT_FALSE(vc->result->wrongResultArray.empty());
  const auto point = vc->result->wrongResultArray[0];
  EXPECT_EQ(vc->studentNameLabel->text(), "小明");
  // The row's titled buttons lie on pictures without captions of their own.
  for (const char* title : {"错题", "视频"}) {
    auto found = driver.find(UILocator::text(title));
    auto button = std::dynamic_pointer_cast<UIButton>(found);
    // The found text may belong to a label inside the button, so the label's superview is tried as
    // the button.
    if (!button && found) button = std::dynamic_pointer_cast<UIButton>(found->superview());
    ASSERT_TRUE(button && button->currentBackgroundImage()) << title;
    EXPECT_FALSE(pictureHasCaption(button->currentBackgroundImage()->name())) << title;
  }
  ASSERT_TRUE(driver.tap(UILocator::text("错题")));
  auto wrong = std::dynamic_pointer_cast<KpZMyWrongViewController>(nav()->topViewController());
  ASSERT_TRUE(wrong);
  // The grid is waited for first, then the run loop goes idle, so the data source is complete
  // before it is counted.
  ASSERT_TRUE(runUntil([&] { return wrong->grid != nullptr; }));
  NSRunLoop::main().runUntilIdle();
  // One wrong question, and exactly one request that carries both the examination id and the
  // point's category id.
  ASSERT_EQ(wrong->dataSource.size(), 1u);
  const auto posted = sentTo("/Examination/ShowStudentExaminationKnowlegePointCategoryQuestions");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(formField(posted[0].body, "studentExaminationId"), "9002");
  EXPECT_EQ(formField(posted[0].body, "KnowledgePointCategoryID"), point.knowledgePointCategoryId);
  // Tapping the question's number opens a screen with type "4" for that knowledge point.
  ASSERT_TRUE(driver.tap(UILocator::text(wrong->dataSource[0].noText())));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["type"], "4");
  EXPECT_EQ(opened[0].args["knowledgepointid"], point.knowledgePointCategoryId);
  nav()->popViewControllerAnimated(false);
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  finishAnimations();
  EXPECT_EQ(nav()->topViewController(), vc);

  // Videos: a point with two, then one with none (the server's message).
  struct Case {
    const char* point;
    std::size_t videos;
  };
  // KPC001 has two videos; KPC003 has none, and the server's message is shown as a toast instead.
  for (const Case& c : {Case{"KPC001", 2}, Case{"KPC003", 0}}) {
    auto videos = std::dynamic_pointer_cast<KpZKnowlegeVideoViewController>(
        KpScreenSlots::make("KpZKnowlegeVideoViewController", Value{{"KnowledgePointCategoryId", c.point}}));
    nav()->pushViewController(videos, false);
    if (c.videos == 0) {
      ASSERT_TRUE(waitForToast("该知识点暂无视频"));
    } else {
      ASSERT_TRUE(runUntil([&] { return videos->dataSource.size() == c.videos; }));
      NSRunLoop::main().runUntilIdle();
      shot("training-videos");
      // Index 1 picks a later match of the same "视频" text. The player opens with that video's id
      // and an empty title.
      ASSERT_TRUE(driver.tap(UILocator::text("视频", 1)));
      EXPECT_EQ(opened.back().className, "DWCustomPlayerViewController");
      EXPECT_EQ(opened.back().args, (Value{{"videoId", "KPV0002"}, {"videoTitle", ""}}));
    }
    // Returns to the result before the next case, so each video screen is pushed onto the same
    // stack.
    nav()->popToViewController(vc, false);
  }
}

TEST_F(ResultTest, ARefusedResultShowsTheMessageAndNoFalseScore) {
  // Id 424242 yields no result. The screen must keep its score and name empty rather than show
  // stale or default values.
  auto vc = openResult(Value{{"studentExaminationId", "424242"}, {"where", "xitixunlian"}});
  ASSERT_TRUE(waitForToast("没有找到这次练习的成绩"));
  EXPECT_FALSE(vc->result);
  EXPECT_EQ(vc->resultLabel->text(), "");
  EXPECT_EQ(vc->studentNameLabel->text(), "");
}

// The number grid and the frame behind it lie inside the "题号" card, on both phone sizes.
TEST_F(ResultTest, TheNumberGridStaysInsideItsCard) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    // Each size submits a fresh exercise. The frame and the grid must lie within the card's
    // bounds, and each number button within the grid's width.
    const std::string id = submittedDirectExercise();
    auto vc = openResult(Value{{"studentExaminationId", id}, {"where", "xitixunlian"}, {"directExercise", "17"}});
    ASSERT_TRUE(vc->result);
    const CGRect card = vc->error->bounds();
    EXPECT_TRUE(CGRectContainsRect(card, vc->errorKuang->frame())) << vc->errorKuang->frame();
    EXPECT_TRUE(CGRectContainsRect(card, vc->errorList->frame())) << vc->errorList->frame();
    int numbers = 0;
    for (const auto& v : vc->errorList->subviews()) {
      if (!std::dynamic_pointer_cast<UIButton>(v)) continue;
      ++numbers;
      EXPECT_GE(v->x(), 0);
      EXPECT_LE(CGRectGetMaxX(v->frame()), vc->errorList->width()) << v->frame();
    }
    EXPECT_EQ(numbers, 12);
    shot("result-grid-" + std::to_string(static_cast<int>(size.width)));
    // Pops the result so that the next size starts from the same stack.
    nav()->popViewControllerAnimated(false);
    finishAnimations();
  }
}

// The white back arrow stands out from what lies behind it, as a title bar's arrow does.
TEST_F(ResultTest, TheBackArrowStandsOutFromTheBackground) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    const std::string id = submittedDirectExercise();
    auto vc = openResult(Value{{"studentExaminationId", id}, {"where", "xitixunlian"}, {"directExercise", "17"}});
    finishAnimations();
    // The screenshot is written to the test's data directory and decoded before any pixel is read.
    const std::string path = dataDir->file("result.png");
    ASSERT_TRUE(driver.screenshot(path));
    const Picture picture = Picture::fromPNG(path);
    ASSERT_TRUE(picture.ok());
    // The arrow is the lightest colour inside the button; behind it is the button's commonest.
    const CGRect r = vc->leftButton->convertRectToView(vc->leftButton->bounds(), nullptr);
    // Counts every colour inside the back button's rectangle and keeps the one with the largest
    // channel sum as the arrow.
    std::map<std::tuple<int, int, int>, int> counts;
    Rgb lightest;
    for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(CGRectGetMaxY(r)); ++y) {
      for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(CGRectGetMaxX(r)); ++x) {
        const Rgb c = picture.at(x, y);
        ++counts[{c.r, c.g, c.b}];
        if (c.r + c.g + c.b > lightest.r + lightest.g + lightest.b) lightest = c;
      }
    }
    // The most frequent colour is taken as the background. The arrow must reach a contrast ratio
    // of at least 3 against it.
    const auto behind = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    // Converts 0–255 channel values to the 0–1 components that colorWithRed takes, fully opaque.
    const auto colour = [](int red, int green, int blue) { return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); };
    EXPECT_GE(contrastRatio(*colour(lightest.r, lightest.g, lightest.b),
                            *colour(std::get<0>(behind), std::get<1>(behind), std::get<2>(behind))),
              3)
        << lightest;
    nav()->popViewControllerAnimated(false);
    finishAnimations();
  }
}

// The small-screen layout pulls the panels 10 points up over the score area: the date line must
// still end above them.
TEST_F(ResultTest, TheDateLineStaysClearOfThePanelsOnPhoneSizes) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.height);
    UIScreen::mainScreen().setSize(size);
    const std::string id = submittedDirectExercise();
    auto vc = openResult(Value{{"studentExaminationId", id}, {"where", "xitixunlian"}, {"directExercise", "17"}});
    ASSERT_TRUE(vc->result);
    EXPECT_FALSE(vc->timeLabel->text().empty());
    // The date line's bottom, in the controller's view coordinates, must not pass the top of
    // either panel. The "题号" panel must also end within the screen's height.
    const CGRect date = vc->timeLabel->convertRectToView(vc->timeLabel->bounds(), vc->view());
    for (const auto& panel : {vc->knowledgeView, vc->error}) {
      EXPECT_LE(CGRectGetMaxY(date), CGRectGetMinY(panel->frame()));
    }
    EXPECT_LE(CGRectGetMaxY(vc->error->frame()), size.height);
    nav()->popViewControllerAnimated(false);
    finishAnimations();
  }
}
