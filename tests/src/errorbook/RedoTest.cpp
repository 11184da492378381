// "重新训练" of an error-prone knowledge point with the same pupil on a second device (a second
// log-in of the demo server): the question the other device answered first shows that answer and
// its mark in place of the tap here.
#include "ErrorBookFixture.h"

#include "../study/StudyApi.h"
#include "errorbook/KpShowMyEasyErrorViewController.h"
#include "errorbook/MyEasyErrorKonwLedgeViewController.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

class Redo : public ErrorBookTest {
 protected:
  // The point's hub, then "重新训练", until the paper has come.
  std::shared_ptr<KpZTrainingViewController> openRedo(const std::string& point) {
    openMenuRow("易错知识点");
    auto points = topAs<MyEasyErrorKonwLedgeViewController>();
    EXPECT_TRUE(points);
    if (!points) return nullptr;
    EXPECT_TRUE(settle([&] { return !points->dataarray.empty(); }));
    EXPECT_TRUE(driver.tap(UILocator::text(point)));
    advance(0.5);
    EXPECT_TRUE(topAs<KpShowMyEasyErrorViewController>());
    EXPECT_TRUE(driver.tap(UILocator::text("重新训练")));
    advance(0.5);
    auto vc = topAs<KpZTrainingViewController>();
    EXPECT_TRUE(vc);
    if (vc) {
      EXPECT_TRUE(settle([&] { return vc->testTrain().has_value(); }));
    }
    advance(1.1);  // the page slides in
    return vc;
  }
};

TEST_F(Redo, TheAnswerGivenFirstOnAnotherDeviceIsTheOneShown) {
  auto vc = openRedo("一般现在时");
  ASSERT_TRUE(vc && vc->testTrain());
  // The first choice question of the first page: A will tap one option, B has chosen another.
  const auto test = *vc->testTrain();  // a copy: the screen hands out one per call
  const auto& group = test.questionGroupListArray.at(0);
  const KpZTestTrainQuestion* q = nullptr;
  for (const auto& candidate : group.qusetionListArray) {
    if ((candidate.questionType == 1 || candidate.questionType == 11) && candidate.questionAnswerListArray.size() >= 2) {
      q = &candidate;
      break;
    }
  }
  ASSERT_TRUE(q) << "the first page holds a choice question";
  const auto& mine = q->questionAnswerListArray[0];
  const auto& theirs = q->questionAnswerListArray[1];
  const long long total = vc->totalQuestions();

  StudyApi b(*server);
  ASSERT_TRUE(b.logIn("13800000001", "xiaoming"));
  ASSERT_EQ(b.post("/api/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", q->studentExaminationQuestionId},
                    {"questionSubmitAnswerStr", theirs.questionAnswerId}})["success"],
            true);

  ASSERT_TRUE(driver.tap(UILocator::text(mine.content)));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_TRUE(waitForToast("这道题已经作答"));
  advance(1.1);  // the toast and the marks settle
  auto tapped = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(mine.content)));
  auto shown = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(theirs.content)));
  ASSERT_TRUE(tapped && shown);
  EXPECT_FALSE(tapped->isSelected()) << "A's own tap is not what the server keeps";
  EXPECT_TRUE(shown->isSelected());
  ASSERT_TRUE(shown->currentImage());
  EXPECT_EQ(shown->currentImage()->name(), theirs.isCorrect == 1 ? "dui" : "error");
  EXPECT_FALSE(shown->superview()->isUserInteractionEnabled()) << "the question stays answered";
  EXPECT_EQ(vc->totalQuestions(), total - 1);
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  shot("errorbook-redo-answered-elsewhere");
}
