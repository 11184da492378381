// A weekly test from end to end: every kind of question answered through the window, the
// marks, sounds and requests on the spot, the submit and the server's result; answers kept on
// the device shown on their questions after a restart.
#include "TrainingFixture.h"

#include <cstdio>

#include "foundation/NSRunLoop.h"
#include "foundation/Settings.h"
#include "Lib/PvZoomPicture.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "KpZJudging.h"
#include "training/KpZTrainResultViewController.h"
#include "training/KpZTrainingViewController.h"
#include "questions/QuestionDragButton.h"
#include "uikit/TextLayout.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

class WeeklyTestTest : public TrainingTest {
 protected:
  // One answer of each kind, through the window: a choice, a blank, three chips (one placed on a
  // wrong blank) and a choice in a reading drawer.
  void answerEveryKind();
  // What those answers show when the test is opened again, as given: the choice chosen (also in
  // a reading drawer), the blank filled and judged, the chips on their blanks; each question
  // closed as after its answer, and the submit alert counting what the pages show.
  void expectEveryKindShown(const std::shared_ptr<KpZTrainingViewController>& again, long long total);
  void nextPage() {
    driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(187, 250)), 120);
    finishAnimations();
  }
  // Once the server has taken every answer given, the app is killed and the test opened again.
  std::shared_ptr<KpZTrainingViewController> reopenOnceStored(std::shared_ptr<KpZTrainingViewController>& vc) {
    if (!runUntil([] { return !KpZAnswerSender::shared().isSending(); }) ||
        KpZAnswerSender::shared().pendingCount() != 0) {
      ADD_FAILURE() << "answers still kept: " << KpZAnswerSender::shared().pendingCount();
      return nullptr;
    }
    vc.reset();
    restart();
    if (!runUntil([this] { return shell() != nullptr; }, 20)) return nullptr;
    return openWeeklyTest();
  }
  std::shared_ptr<UIButton> buttonTitled(const std::string& title) {
    reveal(title);
    return std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(title)));
  }
  std::string imageOf(const std::shared_ptr<UIButton>& b) {
    auto image = b ? b->currentImage() : nullptr;
    return image ? image->name() : "";
  }
  std::string backgroundOf(const std::shared_ptr<UIButton>& b) {
    auto image = b ? b->currentBackgroundImage() : nullptr;
    return image ? image->name() : "";
  }
  // The last answer posted: (question id, answer text).
  std::pair<std::string, std::string> lastAnswer() {
    runUntil([] { return !KpZAnswerSender::shared().isSending(); });
    const auto posts = sentTo("/Examination/SubmitStudentExaminationQuestion");
    if (posts.empty()) return {};
    return {formField(posts.back().body, "studentExaminationQuestionId"),
            formField(posts.back().body, "questionSubmitAnswerStr")};
  }
  bool soundLoaded(const std::string& name) {
    const auto urls = audio->loadedUrls();
    return std::any_of(urls.begin(), urls.end(), [&](const std::string& u) { return u.find(name) != std::string::npos; });
  }
  // Pulls the reading drawer of the page shown up over its passage.
  void pullTheDrawerUp() {
    auto handle = driver.find(UILocator::label("menu_1"));
    ASSERT_TRUE(handle);
    const CGPoint from = handle->convertPointToView(CGPointMake(handle->width() / 2, handle->height() / 2), nullptr);
    driver.drag(from, CGPointMake(from.x, 250), 0.5, 10, true);
    finishAnimations();
  }
  // Drags the chip onto marker n of its question's text, as a finger would.
  void dragChip(const std::string& title, long long n) {
    reveal(title);
    auto chip = std::dynamic_pointer_cast<QuestionDragButton>(driver.find(UILocator::text(title)));
    ASSERT_TRUE(chip) << title;
    auto text = chip->destinarylabel.lock();
    auto font = text->font();
    const KpZJudging::Measure measure = [font](const std::string& s, double w, double h, bool) {
      const CGSize size = TextLayout::measure(s, font, w, 0, NSLineBreakMode::ByCharWrapping);
      return KpZJudging::Box{0, 0, size.width, std::min(size.height, h)};
    };
    const CGRect f = text->frame();
    auto rect = KpZJudging::markerRect(text->text(), n, {f.origin.x, f.origin.y, f.size.width, f.size.height}, measure);
    CGPoint target = CGPointMake(f.origin.x + 10, f.origin.y + 5);
    if (rect) target = CGPointMake(rect->x + rect->width / 2, rect->y + rect->height / 2);
    const CGPoint to = text->superview()->convertPointToView(target, nullptr);
    const CGPoint from = chip->convertPointToView(CGPointMake(chip->width() / 2, chip->height() / 2), nullptr);
    driver.drag(from, to, 0.5, 10, true);
    NSRunLoop::main().runUntilIdle();
  }
};

TEST_F(WeeklyTestTest, EveryKindAnsweredSubmittedAndScored) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const auto test = *vc->testTrain();
  const long long total = vc->totalQuestions();

  // Page 1, listening: the listen button plays the group's audio; picture options.
  auto listen = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label("listen")));
  ASSERT_TRUE(listen);
  ASSERT_TRUE(driver.tap(listen));
  EXPECT_TRUE(listen->isSelected());
  EXPECT_TRUE(soundLoaded("/media/audio/listen.wav"));
  const auto& g0 = test.questionGroupListArray[0];
  const auto layersBefore = vc->view()->layer()->sublayers().size();
  auto picture = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::image("choose0")));
  ASSERT_TRUE(driver.tap(picture));
  EXPECT_EQ(imageOf(picture), "dui");
  EXPECT_TRUE(soundLoaded("ui_yes"));
  EXPECT_EQ(vc->view()->layer()->sublayers().size(), layersBefore + 1);  // the coin flies
  EXPECT_EQ(lastAnswer(), std::make_pair(g0.qusetionListArray[0].studentExaminationQuestionId,
                                         g0.qusetionListArray[0].questionAnswerListArray[0].questionAnswerId));
  // A wrong choice: "error" on it, "dui" on the right one, "ui_no"; the tapped option is sent.
  audio->clear();
  auto wrong = buttonTitled("In the classroom.");
  ASSERT_TRUE(driver.tap(wrong));
  EXPECT_EQ(imageOf(wrong), "error");
  EXPECT_EQ(imageOf(buttonTitled("In the park.")), "dui");
  EXPECT_TRUE(soundLoaded("ui_no"));
  EXPECT_EQ(lastAnswer().second, g0.qusetionListArray[1].questionAnswerListArray[0].questionAnswerId);
  // One answer per question: the view takes no more touches.
  ASSERT_FALSE(wrong->superview()->isUserInteractionEnabled());
  finishAnimations();
  shot("training-answered");

  // Page 2: three blanks, one "^" alternative; the question counts once.
  nextPage();
  const auto& fill = test.questionGroupListArray[1].qusetionListArray[0];
  const long long beforeFill = vc->totalQuestions();
  const std::vector<std::pair<std::string, std::string>> blanks = {
      {"apple^apples", "dui"}, {"\u3000is ", "dui"}, {"blue", "error"}};
  for (std::size_t i = 0; i < blanks.size(); ++i) {
    // As a person would: the keyboard away, the row scrolled up, then the field and its OK.
    driver.tapAt(CGPointMake(300, 90));
    auto field = vc->view()->viewWithTag(static_cast<int>(100 + i));
    ASSERT_TRUE(revealView(field, 100));
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(driver.type(blanks[i].first));
    auto ok = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label("ok", i)));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(driver.tap(ok));
    EXPECT_EQ(backgroundOf(ok), blanks[i].second) << i;
    EXPECT_EQ(lastAnswer().second, fill.questionAnswerListArray[i].questionAnswerId + "|" + KpZJudging::trimmed(blanks[i].first));
  }
  EXPECT_EQ(vc->totalQuestions(), beforeFill - 1);
  EXPECT_TRUE(driver.hasText("apple,apples"));
  // The question's video opens the player.
  finishAnimations();
  driver.tapAt(CGPointMake(300, 90));
  ASSERT_TRUE(revealView(vc->view()->viewWithTag(100000 + 1)));
  auto video = driver.find(UILocator::image("view_video"));
  ASSERT_TRUE(video);
  ASSERT_TRUE(driver.tap(video));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "DWCustomPlayerViewController");
  EXPECT_EQ(opened[0].args, (Value{{"videoId", "KPV0001"}, {"videoTitle", ""}}));
  nav()->popViewControllerAnimated(false);
  finishAnimations();

  // Page 3: drags. One blank "⑴"; then numbered blanks, a wrong and a right placement and a chip
  // without a blank.
  nextPage();
  const auto& g2 = test.questionGroupListArray[2];
  dragChip("apple", 1);
  EXPECT_TRUE(driver.hasText("I have an apple in my bag."));
  EXPECT_EQ(lastAnswer(), std::make_pair(g2.qusetionListArray[0].studentExaminationQuestionId,
                                         g2.qusetionListArray[0].questionAnswerListArray[0].questionAnswerId + "|"));
  const auto& three = g2.qusetionListArray[1];
  dragChip("has", 1);
  EXPECT_EQ(lastAnswer().second, three.questionAnswerListArray[1].questionAnswerId + "|0");
  EXPECT_FALSE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("has")))->isEnabled());
  dragChip("goes", 3);
  EXPECT_EQ(lastAnswer().second, three.questionAnswerListArray[2].questionAnswerId + "|2");
  EXPECT_TRUE(driver.hasText("He has up at six, ⑵ breakfast and goes to school."));
  dragChip("get", 2);
  EXPECT_TRUE(waitForToast("当前答案索引异常，无法拖拽"));
  finishAnimations();
  shot("training-drag");

  // Page 4: no stem; a question with its own audio.
  nextPage();
  ASSERT_TRUE(driver.tap(buttonTitled("cat")));

  // Page 5: choice and drag in one group, stacked without overlapping.
  nextPage();
  ASSERT_TRUE(driver.tap(buttonTitled("watches")));
  dragChip("go", 1);
  EXPECT_TRUE(driver.hasText("They go to school by bus."));

  // Page 6: a reading group; pull the drawer up, answer its choice and fill-in questions.
  nextPage();
  EXPECT_EQ(vc->pager()->tiMuLabel->text(), "6.阅读理解");
  const auto& g5 = test.questionGroupListArray[5];
  auto handle = driver.find(UILocator::label("menu_1"));
  ASSERT_TRUE(handle);
  const CGPoint from = handle->convertPointToView(CGPointMake(handle->width() / 2, handle->height() / 2), nullptr);
  driver.drag(from, CGPointMake(from.x, 250), 0.5, 10, true);
  finishAnimations();
  ASSERT_TRUE(driver.tap(UILocator::text("At six.")));
  shot("training-reading");
  driver.swipe(SwipeDirection::Left, UILocator::text("At seven."), 150);
  finishAnimations();
  EXPECT_EQ(vc->currentPage(), 5);  // the drawer's pager turned, not the test's
  ASSERT_TRUE(driver.tap(UILocator::text("Apples and bananas.")));
  driver.swipe(SwipeDirection::Left, UILocator::text("Pears."), 150);
  finishAnimations();
  ASSERT_TRUE(driver.tap(UILocator::className("UITextField")));
  ASSERT_TRUE(driver.type("football"));
  ASSERT_TRUE(driver.tap(UILocator::label("ok")));
  EXPECT_EQ(lastAnswer().second, g5.qusetionListArray[2].questionAnswerListArray[0].questionAnswerId + "|football");
  finishAnimations();

  // Submit: the alert counts what is left, three blanks once.
  const long long answeredQuestions = 11;
  EXPECT_EQ(vc->totalQuestions(), total - answeredQuestions);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total - answeredQuestions) + "题未答"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  auto result = std::dynamic_pointer_cast<KpZTrainResultViewController>(nav()->topViewController());
  ASSERT_TRUE(settle([&] { return result->result.has_value(); }));
  finishAnimations();
  shot("training-result");

  // The marks this paper must get for the answers given above, worked out by hand: per group,
  // 1 for each question answered right; unanswered, half-right and wrong ones are 0. Right: 8
  // of 19 answerable questions (dictation and read-aloud are not answerable).
  const std::vector<std::vector<long long>> expectedMarks = {
      {1, 0}, {0}, {1, 0}, {1, 0, 0}, {1, 1}, {1, 1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  const Value& groups = browse["data"]["apiQuestionGroupList"];
  ASSERT_EQ(groups.size(), expectedMarks.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Value& questions = groups[g]["apiQuestionList"];
    ASSERT_EQ(questions.size(), expectedMarks[g].size()) << "group " << g;
    for (std::size_t q = 0; q < questions.size(); ++q) {
      EXPECT_EQ(questions[q]["IsCorrect"], expectedMarks[g][q]) << "group " << g << " question " << q << ": "
                                                               << questions[q]["QuestionContent"];
    }
  }
  EXPECT_EQ(result->resultLabel->text(), "42.1");
  EXPECT_EQ(result->studentNameLabel->text(), "小明");
  EXPECT_TRUE(driver.hasText("介词"));  // the wrong listening question's knowledge point
  EXPECT_FALSE(result->knowledgeView->isHidden());
  EXPECT_TRUE(result->error->isHidden());
}

// Answers given while the server is away are kept on the device. After a restart the reopened
// test shows them on their questions, nothing sent twice.
TEST_F(WeeklyTestTest, KeptAnswersShowOnTheirQuestionsAfterARestart) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  Settings::shared().set("api.host", "127.0.0.1:9");  // nobody listens there
  answerEveryKind();
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  ASSERT_EQ(KpZAnswerSender::shared().pendingCount(), 6u);
  vc.reset();
  Settings::shared().set("api.host", server->hostPort());
  restart();
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  const std::size_t sentBefore = sentTo("/Examination/SubmitStudentExaminationQuestion").size();

  auto again = openWeeklyTest();
  ASSERT_TRUE(again->testTrain());
  expectEveryKindShown(again, total);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 6u);
  EXPECT_EQ(sentTo("/Examination/SubmitStudentExaminationQuestion").size(), sentBefore);
}

// Answers the server stored before the app was killed show the same way: the paper it hands
// back holds them.
TEST_F(WeeklyTestTest, StoredAnswersShowOnTheirQuestionsAfterARestart) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  answerEveryKind();
  auto again = reopenOnceStored(vc);
  ASSERT_TRUE(again && again->testTrain());
  expectEveryKindShown(again, total);
}

// A chip put on the wrong word of a sentence with one blank shows there again: the paper names
// the chip the pupil chose.
TEST_F(WeeklyTestTest, AStoredWrongChipOnTheOneBlankShowsAfterARestart) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  for (int i = 0; i < 2; ++i) nextPage();
  dragChip("banana", 1);
  auto again = reopenOnceStored(vc);
  ASSERT_TRUE(again && again->testTrain());
  EXPECT_EQ(again->totalQuestions(), total - 1);
  for (int i = 0; i < 2; ++i) nextPage();
  EXPECT_TRUE(driver.hasText("I have an banana in my bag."));
  EXPECT_FALSE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("banana")))->isEnabled());
  EXPECT_FALSE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("apple")))->isSelected());
  shot("training-shown-wrong-chip");
}

void WeeklyTestTest::answerEveryKind() {
  ASSERT_TRUE(driver.tap(buttonTitled("In the park.")));
  nextPage();
  auto vc = std::dynamic_pointer_cast<KpZTrainingViewController>(nav()->topViewController());
  auto field = vc->view()->viewWithTag(100);
  ASSERT_TRUE(revealView(field, 100));
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(driver.type("apples"));
  ASSERT_TRUE(driver.tap(UILocator::label("ok", 0)));
  nextPage();
  dragChip("apple", 1);
  dragChip("has", 1);
  dragChip("goes", 3);
  for (int i = 0; i < 3; ++i) nextPage();
  pullTheDrawerUp();
  ASSERT_TRUE(driver.tap(UILocator::text("At six.")));
}

void WeeklyTestTest::expectEveryKindShown(const std::shared_ptr<KpZTrainingViewController>& again, long long total) {
  EXPECT_EQ(again->totalQuestions(), total - 5);
  auto choice = buttonTitled("In the park.");
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->isSelected());
  EXPECT_EQ(imageOf(choice), "dui");
  EXPECT_FALSE(choice->superview()->isUserInteractionEnabled());
  shot("training-shown-choice");
  nextPage();
  auto blank = std::dynamic_pointer_cast<UITextField>(again->view()->viewWithTag(100));
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->text(), "apples");
  EXPECT_FALSE(blank->isUserInteractionEnabled());
  auto ok = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::label("ok", 0)));
  EXPECT_EQ(backgroundOf(ok), "dui");
  EXPECT_TRUE(driver.hasText("apple,apples"));
  EXPECT_EQ(std::dynamic_pointer_cast<UITextField>(again->view()->viewWithTag(101))->text(), "");
  nextPage();
  EXPECT_TRUE(driver.hasText("I have an apple in my bag."));
  EXPECT_TRUE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("apple")))->isSelected());
  EXPECT_TRUE(driver.hasText("He has up at six, ⑵ breakfast and goes to school."));
  EXPECT_FALSE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("has")))->isEnabled());
  EXPECT_TRUE(std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("goes")))->isSelected());
  shot("training-shown-drag");
  for (int i = 0; i < 3; ++i) nextPage();
  pullTheDrawerUp();
  auto reading = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("At six.")));
  ASSERT_TRUE(reading);
  EXPECT_TRUE(reading->isSelected());
  EXPECT_FALSE(reading->superview()->isUserInteractionEnabled());
  // The alert counts what the pages show.
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total - 5) + "题未答"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("取消"));
}

// The blank being typed into, with its OK, shows above the keyboard on both phone sizes: on
// the blanks page and in the reading drawer.
TEST_F(WeeklyTestTest, EachCorrectAnswerStandsOnItsCaptionsLine) {
  // "正确答案:" is one line centred in its 30-point label; the answer beside it is sized to its
  // text, so a one-line answer stands on the caption's line when their centres meet.
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc);
  finishAnimations();
  driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(160, 250)), 120);
  finishAnimations();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto field = vc->view()->viewWithTag(100 + i);
    ASSERT_TRUE(field);
    auto caption = std::dynamic_pointer_cast<UILabel>(field->superview()->viewWithTag(200 + i));
    auto answer = std::dynamic_pointer_cast<UILabel>(field->superview()->viewWithTag(300 + i));
    ASSERT_TRUE(caption && answer);
    EXPECT_EQ(caption->text(), "正确答案:");
    ASSERT_LT(answer->height(), 30);
    EXPECT_NEAR(CGRectGetMidY(caption->frame()), CGRectGetMidY(answer->frame()), 0.01);
    // The blank's row stays below the answer.
    EXPECT_EQ(field->y(), CGRectGetMaxY(answer->frame()) + 5);
  }
}

TEST_F(WeeklyTestTest, TheBlankBeingTypedScrollsAboveTheKeyboard) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.height);
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    auto vc = openWeeklyTest();
    ASSERT_TRUE(vc);
    finishAnimations();
    driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(size.width / 2, 250)), 120);
    finishAnimations();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // The keyboard away, the blank scrolled into sight, then tapped.
      driver.tapAt(CGPointMake(size.width - 20, 90));
      advance(0.5);
      auto field = vc->view()->viewWithTag(100 + i);
      ASSERT_TRUE(revealView(field, size.height / 2));
      ASSERT_TRUE(driver.tap(field));
      advance(0.5);
      EXPECT_TRUE(wholeAboveKeyboard(field));
      EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::label("ok", i))));
    }
    driver.tapAt(CGPointMake(size.width - 20, 90));
    advance(0.5);
    EXPECT_FALSE(UIKeyboard::shared()->isVisible());

    for (int page = 2; page < 6; ++page) {
      driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(size.width / 2, 250)), 120);
      finishAnimations();
    }
    ASSERT_EQ(vc->currentPage(), 5);
    auto handle = driver.find(UILocator::label("menu_1"));
    ASSERT_TRUE(handle);
    const CGPoint from = handle->convertPointToView(CGPointMake(handle->width() / 2, handle->height() / 2), nullptr);
    driver.drag(from, CGPointMake(from.x, size.height * 0.4), 0.5, 10, true);
    finishAnimations();
    for (int q = 0; q < 2; ++q) {
      driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(size.width / 2, size.height * 0.7)), 150);
      finishAnimations();
    }
    auto field = driver.find(UILocator::className("UITextField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tap(field));
    advance(0.5);
    EXPECT_TRUE(wholeAboveKeyboard(field));
    EXPECT_TRUE(wholeAboveKeyboard(driver.find(UILocator::label("ok"))));
  }
}
