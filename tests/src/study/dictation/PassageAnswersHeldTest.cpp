// The passage page shows the answers its attempt holds: a passage reopened in the player (the
// server hands out what it stored), a record that carries stored answers, and an answer that the
// same pupil gave first on another device, which the server keeps and the page shows in place of
// the one tapped. A dictation's words start with what its attempt holds.
#include <gtest/gtest.h>

#include "../StudyApi.h"
#include "PagesFixture.h"
#include "exam/KpZAnswerSender.h"
#include "foundation/NSRunLoop.h"
#include "study/modules/KpDictateController.h"
#include "study/modules/KpYuPianController.h"
#include "study/modules/MyBtn.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITextField.h"

namespace {

class PassageAnswersHeldTest : public PagesTest {
 protected:
  std::shared_ptr<UIView> questionContent(const std::shared_ptr<KpYuPianController>& page, std::size_t i) {
    return page->questionPages().at(i)->viewWithTag(KpYuPianController::kContentTagBase + static_cast<int>(i));
  }
  std::shared_ptr<MyBtn> option(const std::shared_ptr<KpYuPianController>& page, std::size_t i, int k) {
    return std::dynamic_pointer_cast<MyBtn>(questionContent(page, i)->viewWithTag(KpYuPianController::kControlTagBase + k));
  }
  std::shared_ptr<UITextField> blank(const std::shared_ptr<KpYuPianController>& page, std::size_t i, int k) {
    return std::dynamic_pointer_cast<UITextField>(questionContent(page, i)->viewWithTag(KpYuPianController::kControlTagBase + k));
  }
  std::shared_ptr<UIButton> blankOk(const std::shared_ptr<KpYuPianController>& page, std::size_t i, int k) {
    return std::dynamic_pointer_cast<UIButton>(questionContent(page, i)->viewWithTag(KpYuPianController::kMarkTagBase + k));
  }
  static std::string markOf(const std::shared_ptr<MyBtn>& option, int k) {
    auto mark = std::dynamic_pointer_cast<UIImageView>(option->viewWithTag(KpYuPianController::kMarkTagBase + k));
    return mark && mark->image() ? mark->image()->name() : "";
  }
  static std::string okImage(const std::shared_ptr<UIButton>& ok) {
    auto image = ok->backgroundImageForState(UIControlStateNormal);
    return image ? image->name() : "";
  }
  void showPage(const std::shared_ptr<KpYuPianController>& page, std::size_t i) {
    page->sc->setContentOffset(CGPointMake((UIScreen::mainScreen().bounds().size.width - 20) * static_cast<double>(i), 0));
    NSRunLoop::main().runUntilIdle();
  }
  bool tapFree(const UILocator& control) {
    return runUntil([&] { return driver.tap(control) || (advance(0.1), false); }, 10);
  }
  bool fillFree(const UILocator& field, const std::string& text) {
    return runUntil([&] { return driver.fill(field, text) || (advance(0.1), false); }, 10);
  }
  void pullPanelUp(const std::shared_ptr<KpYuPianController>& page) {
    const double W = UIScreen::mainScreen().bounds().size.width;
    const CGPoint handle = page->buttonView->convertPointToView(CGPointMake(W / 2, 18), nullptr);
    driver.drag(handle, CGPointMake(handle.x, handle.y + 200 - page->buttonView->y()), 0.5, 10, true);
    finish();
  }
  std::shared_ptr<KpYuPianController> openSamplePassage() {
    auto player = openModule(101, 4);
    auto page = player ? this->page<KpYuPianController>(player) : nullptr;
    EXPECT_TRUE(page);
    if (page) pullPanelUp(page);
    return page;
  }
};

}  // namespace

// A choice and a fill-in answered, the passage left and opened again: both show as answered
// (the choice marked wrong, the blank's text marked right, each locked, the analysis shown), and
// the submit scores what shows.
TEST_F(PassageAnswersHeldTest, AReopenedPassageShowsTheAnswersTheServerHolds) {
  auto page = openSamplePassage();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->yupian.questionListArray.size(), 3u);
  const std::string examId = page->yupian.studentExaminationId.value_or("");
  ASSERT_TRUE(tapFree(UILocator::text("John")));
  showPage(page, 2);
  ASSERT_TRUE(fillFree(UILocator::label("填空3-1"), "apples"));
  ASSERT_TRUE(tapFree(UILocator::label("确定3-1")));
  ASSERT_TRUE(settle([&] { return sentExactly("/Examination/SubmitStudentExaminationQuestion").size() == 2 &&
                                  !KpZAnswerSender::shared().isSending(); }));
  finish();
  nav()->popViewControllerAnimated(false);
  page.reset();
  finish();

  page = openSamplePassage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->yupian.studentExaminationId.value_or(""), examId) << "the open attempt resumes";
  const auto mike = option(page, 0, 0), john = option(page, 0, 1);
  ASSERT_TRUE(mike && john);
  EXPECT_TRUE(john->isSelected());
  EXPECT_FALSE(mike->isSelected());
  EXPECT_EQ(markOf(john, 1), "error");
  EXPECT_EQ(markOf(mike, 0), "dui");
  EXPECT_FALSE(mike->isUserInteractionEnabled()) << "the answered question is locked";
  EXPECT_FALSE(page->anaDic.at(0)->isHidden());
  EXPECT_TRUE(page->anaDic.at(1)->isHidden()) << "the unanswered one stays open";
  auto field = blank(page, 2, 0);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "apples");
  EXPECT_FALSE(field->isUserInteractionEnabled());
  EXPECT_EQ(okImage(blankOk(page, 2, 0)), "dui");
  showPage(page, 2);
  shot("passage-resumed");

  ASSERT_TRUE(tapFree(UILocator::label("提交")));
  ASSERT_TRUE(settle([&] { return !opened.empty(); }));
  Value score = post("/Examination/ShowSubmitStudentExamination", Value{{"studentExaminationId", examId}});
  EXPECT_DOUBLE_EQ(doubleValue(score["data"]["Score"]), 50);
  finish();
}

// A passage record that carries stored answers shows them as answered, as they were given; an
// answer the device keeps unsent shows too.
TEST_F(PassageAnswersHeldTest, ARecordsStoredAnswersShowAsAnswered) {
  const Value record{
      {"Name", "A short passage"}, {"Content", "Mike eats an apple every day."}, {"StudentExaminationId", "999999"},
      {"QuestionList",
       Value::array(
           {Value{{"Type", "1"}, {"No", "1"}, {"Content", "Who is he?"}, {"Analysis", "看第一句。"},
                  {"StudentExaminationQuestionId", "h1"}, {"MyAnswer", "b2"}, {"State", 1}, {"IsCorrect", 0},
                  {"AnswerList", Value::array({Value{{"QuestionAnswerId", "b1"}, {"Content", "Mike"}, {"IsCorrect", "1"}},
                                               Value{{"QuestionAnswerId", "b2"}, {"Content", "John"}, {"IsCorrect", "0"}}})}},
            Value{{"Type", "3"}, {"No", "2"}, {"Content", "I eat an ____ and a ____."}, {"Analysis", "apple"},
                  {"StudentExaminationQuestionId", "h2"}, {"State", 1}, {"IsCorrect", 0},
                  {"AnswerList", Value::array({Value{{"QuestionAnswerId", "c1"}, {"Content", "apple"}, {"MyAnswer", "apple"}},
                                               Value{{"QuestionAnswerId", "c2"}, {"Content", "pear"}, {"MyAnswer", "plum"}},
                                               Value{{"QuestionAnswerId", "c3"}, {"Content", "egg"}}})}},
            Value{{"Type", "1"}, {"No", "3"}, {"Content", "Who eats?"}, {"Analysis", "Mike."},
                  {"StudentExaminationQuestionId", "h3"}, {"MyAnswer", ""}, {"State", 0},
                  {"AnswerList", Value::array({Value{{"QuestionAnswerId", "d1"}, {"Content", "Mike"}, {"IsCorrect", "1"}},
                                               Value{{"QuestionAnswerId", "d2"}, {"Content", "Tom"}, {"IsCorrect", "0"}}})}}})}};
  auto page = std::dynamic_pointer_cast<KpYuPianController>(KpScreenSlots::make("KpYuPianController", Value{{"data", record}}));
  ASSERT_TRUE(page);
  nav()->pushViewController(page, false);
  finish();
  EXPECT_TRUE(option(page, 0, 1)->isSelected());
  EXPECT_EQ(markOf(option(page, 0, 1), 1), "error");
  EXPECT_EQ(markOf(option(page, 0, 0), 0), "dui");
  EXPECT_FALSE(page->anaDic.at(0)->isHidden());
  const std::pair<std::string, std::string> blanks[] = {{"apple", "dui"}, {"plum", "error"}, {"", "ok"}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(blank(page, 1, k)->text(), blanks[k].first) << k;
    EXPECT_EQ(okImage(blankOk(page, 1, k)), blanks[k].second) << k;
    EXPECT_EQ(blank(page, 1, k)->isUserInteractionEnabled(), blanks[k].first.empty()) << k;
  }
  EXPECT_FALSE(option(page, 2, 0)->isSelected());
  EXPECT_TRUE(option(page, 2, 0)->isUserInteractionEnabled());
  EXPECT_EQ(markOf(option(page, 2, 1), 1), "choose1");
  EXPECT_TRUE(page->anaDic.at(2)->isHidden());
}

// The same pupil on two devices: B fills the passage's blank first ("pear"); A then types
// "apples". The server keeps B's answer and refuses A's with it: A's blank shows "pear", marked
// wrong, locked; the server still holds "pear".
TEST_F(PassageAnswersHeldTest, TheAnswerGivenFirstOnAnotherDeviceIsTheOneShown) {
  auto page = openSamplePassage();
  ASSERT_TRUE(page);
  const auto& q = page->yupian.questionListArray.at(2);
  const std::string answerId = q.answerListArray.at(0).questionAnswerId.value_or("");
  StudyApi b(*server);
  ASSERT_TRUE(b.logIn("13800000001", "xiaoming"));
  ASSERT_EQ(b.post("/api/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", q.studentExaminationQuestionId.value_or("")},
                    {"questionSubmitAnswerStr", answerId + "|pear"}})["success"],
            true);

  showPage(page, 2);
  ASSERT_TRUE(fillFree(UILocator::label("填空3-1"), "apples"));
  ASSERT_TRUE(tapFree(UILocator::label("确定3-1")));
  ASSERT_TRUE(settle([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_TRUE(settle([&] { return toastShows("这道题已经作答"); }));
  auto field = blank(page, 2, 0);
  EXPECT_EQ(field->text(), "pear");
  EXPECT_EQ(okImage(blankOk(page, 2, 0)), "error");
  EXPECT_FALSE(field->isUserInteractionEnabled());
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  shot("passage-answered-elsewhere");
  finish();
}

// The attempt was submitted on another device: a choice tapped here is refused, loses its mark,
// the pupil is told, and the result the server holds opens in place of the page; nothing more
// is submitted from here.
TEST_F(PassageAnswersHeldTest, AnAnswerRefusedAsSubmittedElsewhereLosesItsMarkAndOpensTheResult) {
  auto page = openSamplePassage();
  ASSERT_TRUE(page);
  const std::string examId = page->yupian.studentExaminationId.value_or("");
  StudyApi b(*server);
  ASSERT_TRUE(b.logIn("13800000001", "xiaoming"));
  ASSERT_EQ(b.post("/api/Examination/SubmitStudentExamination", {{"studentExaminationId", examId}})["success"], true);

  ASSERT_TRUE(tapFree(UILocator::text("John")));
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "RecordedScreen"; }));
  EXPECT_TRUE(toastShows("这次练习已在其他设备上提交"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].slot, "KpZTrainResultViewController");
  EXPECT_EQ(stringValue(opened[0].args["studentExaminationId"]), examId);
  const auto john = option(page, 0, 1);
  EXPECT_FALSE(john->isSelected());
  EXPECT_EQ(markOf(john, 1), "choose1");
  finish();
  EXPECT_FALSE(page->isSubmitting());
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(sentExactly("/Examination/SubmitStudentExamination").empty());
}

// A dictation record whose words carry what the attempt holds: each row starts with its word, and
// the sheet sent holds it; a word without one starts empty.
TEST_F(PassageAnswersHeldTest, ADictationsWordsStartWithWhatItsAttemptHolds) {
  auto page = KpDictateController::create();
  page->setDictate(KpDictate::initWithDIctionary(Value{
      {"StudentExaminationId", "999999"},
      {"QuestionList",
       Value::array({Value{{"StudentExaminationQuestionId", "1"}, {"QuestionContent", "apple"},
                           {"AnswerList", Value::array({Value{{"QuestionAnswerId", "7"}, {"Content", "apple"}, {"MyAnswer", "aple"}}})}},
                     Value{{"StudentExaminationQuestionId", "2"}, {"QuestionContent", "pear"},
                           {"AnswerList", Value::array({Value{{"QuestionAnswerId", "8"}, {"Content", "pear"}}})}}})}}));
  nav()->pushViewController(page, false);
  finish();
  EXPECT_EQ(page->typedText(0), "aple");
  EXPECT_EQ(page->typedText(1), "");
  auto field = std::dynamic_pointer_cast<UITextField>(driver.find(UILocator::text("aple")));
  ASSERT_TRUE(field);
  EXPECT_TRUE(driver.isVisible(field));
  EXPECT_NE(page->answerValue().find("1_7|aple"), std::string::npos) << page->answerValue();
}
