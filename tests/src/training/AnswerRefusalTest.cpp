// What the training screen does with each answer the server does not take: the same pupil on a
// second device (a second session of the demo server) submits the test first; the log-in ends
// (a password reset elsewhere); the server refuses the answer itself.
#include "TrainingFixture.h"

#include "../study/StudyApi.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "support/DroppingProxy.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

class AnswerRefusalTest : public TrainingTest {
 protected:
  KpZTestTrainQuestion parkQuestion(const std::shared_ptr<KpZTrainingViewController>& vc) {
    return vc->testTrain()->questionGroupListArray[0].qusetionListArray[1];
  }
  std::string parkOptionId(const std::shared_ptr<KpZTrainingViewController>& vc) {
    const auto q = parkQuestion(vc);
    for (const auto& o : q.questionAnswerListArray) {
      if (o.content == "In the park.") return o.questionAnswerId;
    }
    return {};
  }
  std::shared_ptr<UIButton> parkButton() {
    reveal("In the park.");
    auto button = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("In the park.")));
    EXPECT_TRUE(button);
    return button ? button : UIButton::buttonWithType(UIButtonType::Custom);
  }
  void answerPark() {
    ASSERT_TRUE(reveal("In the park."));
    ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
    ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  }
};

// Device B submits the attempt; device A's next answer is refused: A says the test was submitted
// elsewhere and shows that attempt's result, and keeps nothing.
TEST_F(AnswerRefusalTest, ATestSubmittedOnAnotherDeviceShowsItsResult) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const std::string attempt = vc->testTrain()->studentExaminationId;
  StudyApi other(*server);
  ASSERT_TRUE(other.logIn("13800000001", "xiaoming"));
  const Value paper = other.get("/api/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  ASSERT_EQ(stringValue(paper["data"]["StudentExaminationId"]), attempt) << "one open attempt, resumed";
  ASSERT_EQ(other.post("/api/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}})["success"], true);

  answerPark();
  EXPECT_TRUE(waitForToast("这次练习已在其他设备上提交"));
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  EXPECT_EQ(sentTo("/Examination/SubmitStudentExamination").size(),
            sentTo("/Examination/SubmitStudentExaminationQuestion").size()) << "device A never submits";
  EXPECT_EQ(dbText("SELECT submitted FROM exam_attempts WHERE id = " + attempt), "1");
  finishAnimations();
}

// The refusal that says the attempt was submitted elsewhere comes while the pupil watches a
// question's video over the test: the result does not open over the video but when the pupil is
// back on the test.
TEST_F(AnswerRefusalTest, ALateWordOfASubmitElsewhereOpensTheResultWhenThePupilIsBack) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const std::string attempt = vc->testTrain()->studentExaminationId;
  StudyApi other(*server);
  ASSERT_TRUE(other.logIn("13800000001", "xiaoming"));
  other.get("/api/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  ASSERT_EQ(other.post("/api/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}})["success"], true);

  const std::string answers = "/Examination/SubmitStudentExaminationQuestion";
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  proxy.hold(answers);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([&] { return proxy.holding(answers) == 1; }, 15));
  driver.swipe(SwipeDirection::Left, UILocator::at(CGPointMake(187, 250)), 120);
  finishAnimations();
  ASSERT_TRUE(revealView(vc->view()->viewWithTag(100000 + 1)));
  ASSERT_TRUE(driver.tap(UILocator::image("view_video")));
  ASSERT_EQ(nav()->topViewController()->title(), "DWCustomPlayerViewController");

  ASSERT_TRUE(proxy.release(answers));
  EXPECT_TRUE(waitForToast("这次练习已在其他设备上提交"));
  finishAnimations();
  EXPECT_EQ(nav()->topViewController()->title(), "DWCustomPlayerViewController");
  nav()->popViewControllerAnimated(false);
  EXPECT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  finishAnimations();
}

// The log-in ends under the pupil (a password reset on another device): the answer stays kept,
// still shown as given, and after the pupil logs in again it goes out before the submit.
TEST_F(AnswerRefusalTest, AnAnswerRefusedForTheLogInWaitsForTheNextLogIn) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const std::string attempt = vc->testTrain()->studentExaminationId;
  StudyApi db(*server);
  db.sql("UPDATE tokens SET ended = 1 WHERE user_id = (SELECT id FROM users WHERE mobile = '13800000001')");
  answerPark();
  EXPECT_TRUE(waitForToast("请先登录"));
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  EXPECT_TRUE(parkButton()->isSelected());
  vc.reset();
  advance(3);  // the toast goes

  logOut();
  logInAsPupil();
  auto again = openWeeklyTest();
  ASSERT_TRUE(again->testTrain());
  ASSERT_EQ(again->testTrain()->studentExaminationId, attempt);
  EXPECT_TRUE(parkButton()->isSelected());
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  EXPECT_EQ(browse["data"]["apiQuestionGroupList"][0]["apiQuestionList"][1]["State"], 1);
  finishAnimations();
}

// Any other refusal is shown, and the question reads unanswered again: open to a new answer and
// counted as unanswered by the submit alert.
TEST_F(AnswerRefusalTest, ARefusedAnswerIsShownAndItsQuestionOpensAgain) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  const std::string optionId = parkOptionId(vc);
  const std::string questionId = parkQuestion(vc).questionId;
  StudyApi db(*server);
  // The server no longer takes this option as the question's.
  db.sql("UPDATE exam_options SET question_id = 0 WHERE id = " + optionId);
  answerPark();
  EXPECT_TRUE(waitForToast("答案不属于这道题"));
  auto button = parkButton();
  EXPECT_FALSE(button->isSelected());
  EXPECT_TRUE(button->superview()->isUserInteractionEnabled());
  EXPECT_EQ(vc->totalQuestions(), total);
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  shot("training-refused-answer");
  advance(3);  // the toast goes

  db.sql("UPDATE exam_options SET question_id = " + questionId + " WHERE id = " + optionId);
  answerPark();
  finishAnimations();
  EXPECT_TRUE(parkButton()->isSelected());
  EXPECT_EQ(vc->totalQuestions(), total - 1);
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  EXPECT_EQ(browse["data"]["apiQuestionGroupList"][0]["apiQuestionList"][1]["State"], 1);
}

// The same pupil on two devices: B answers the park question first, with another option; A then
// taps "In the park.". The server keeps B's answer and refuses A's with it; A shows B's option,
// marked as it scores, in place of its own tap, and counts the question answered.
TEST_F(AnswerRefusalTest, TheAnswerGivenFirstOnAnotherDeviceIsTheOneShown) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  const auto q = parkQuestion(vc);
  const KpZTestTrainQuestionAnwser* other = nullptr;
  for (const auto& o : q.questionAnswerListArray) {
    if (o.content != "In the park.") other = &o;
  }
  ASSERT_TRUE(other);
  StudyApi b(*server);
  ASSERT_TRUE(b.logIn("13800000001", "xiaoming"));
  ASSERT_EQ(b.post("/api/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", q.studentExaminationQuestionId}, {"questionSubmitAnswerStr", other->questionAnswerId}})
                ["success"],
            true);

  answerPark();
  EXPECT_TRUE(waitForToast("这道题已经作答"));
  finishAnimations();
  auto park = parkButton();
  auto shown = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(other->content)));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(park->isSelected()) << "A's own tap is not what the server keeps";
  EXPECT_TRUE(shown->isSelected());
  ASSERT_TRUE(shown->currentImage());
  EXPECT_EQ(shown->currentImage()->name(), other->isCorrect == 1 ? "dui" : "error");
  EXPECT_FALSE(shown->superview()->isUserInteractionEnabled()) << "the question stays answered";
  EXPECT_EQ(vc->totalQuestions(), total - 1);
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  shot("training-answered-elsewhere");
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  EXPECT_EQ(stringValue(browse["data"]["apiQuestionGroupList"][0]["apiQuestionList"][1]["MyAnswer"]), other->questionAnswerId);
}

// The same in a reading group's drawer: B chose "At seven." first; A's "At six." is refused and
// A's drawer shows B's option marked wrong, the right one marked, the question locked.
TEST_F(AnswerRefusalTest, InTheReadingDrawerTooTheAnswerGivenFirstIsShown) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const auto q = vc->testTrain()->questionGroupListArray[5].qusetionListArray[0];
  ASSERT_EQ(q.questionContent, "When does Tom get up?");
  std::string seven;
  for (const auto& o : q.questionAnswerListArray) {
    if (o.content == "At seven.") seven = o.questionAnswerId;
  }
  StudyApi b(*server);
  ASSERT_TRUE(b.logIn("13800000001", "xiaoming"));
  ASSERT_EQ(b.post("/api/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", q.studentExaminationQuestionId}, {"questionSubmitAnswerStr", seven}})["success"],
            true);

  vc->pager()->resumeAt(5);
  finishAnimations();
  ASSERT_TRUE(pullReadingDrawerTo(80));
  ASSERT_TRUE(driver.tap(UILocator::text("At six.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_TRUE(waitForToast("这道题已经作答"));
  finishAnimations();
  auto six = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("At six.")));
  auto shown = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("At seven.")));
  ASSERT_TRUE(six && shown);
  EXPECT_FALSE(six->isSelected());
  EXPECT_EQ(six->currentImage()->name(), "dui") << "the right option is marked as the right one";
  EXPECT_TRUE(shown->isSelected());
  EXPECT_EQ(shown->currentImage()->name(), "error");
  EXPECT_FALSE(shown->superview()->isUserInteractionEnabled());
  shot("reading-answered-elsewhere");
}
