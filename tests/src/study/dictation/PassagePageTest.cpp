// The passage page in the player against the demo server, and from JSON records through the
// "KpYuPianController" screen: the folded panel and its limits, marks and locking, the fill-in
// rule, the submit into the training result (and a refused one), analyses of questions sharing a
// number, the picture viewer and the listen button.
#include <gtest/gtest.h>

#include "PagesFixture.h"
#include "Lib/PvZoomPicture.h"
#include "Lib/audio/TloAVPlayer.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "media/RecordingAudioStream.h"
#include "progresshud/ProgressHUD.h"
#include "exam/KpZAnswerSender.h"
#include "study/modules/KpYuPianController.h"
#include "study/modules/MyBtn.h"
#include "support/KpScreenSlots.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/TextLayout.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

namespace {

constexpr const char* kAnswerPath = "/Examination/SubmitStudentExaminationQuestion";
constexpr const char* kSubmitPath = "/Examination/SubmitStudentExamination";

Value choice(const std::string& no, const std::string& rightText) {
  return Value{{"Type", "1"}, {"No", no}, {"Content", "Who is he?"}, {"Analysis", "看第一句。"},
               {"StudentExaminationQuestionId", "q" + no},
               {"AnswerList", Value::array({Value{{"QuestionAnswerId", "a1"}, {"Content", rightText}, {"IsCorrect", "1"}},
                                            Value{{"QuestionAnswerId", "a2"}, {"Content", "John"}, {"IsCorrect", "0"}}})}};
}
Value fillIn(const std::string& no) {
  return Value{{"Type", "3"}, {"No", no}, {"Content", "I eat an ____."}, {"Analysis", "apple 或 apples"},
               {"StudentExaminationQuestionId", "f" + no},
               {"AnswerList", Value::array({Value{{"QuestionAnswerId", "fa" + no}, {"Content", "apple,apples"}}})}};
}
Value passage(const Value& questions, const std::string& examId = "999999") {
  return Value{{"Name", "A short passage"}, {"Content", "Mike eats an apple every day."},
               {"StudentExaminationId", examId}, {"QuestionList", questions}};
}

class PassagePageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    W = UIScreen::mainScreen().bounds().size.width;
    H = UIScreen::mainScreen().bounds().size.height;
  }
  void TearDown() override {
    // A test that stopped while the server held its replies lets it go on.
    if (server) server->resume();
    PagesTest::TearDown();
  }
  std::shared_ptr<KpYuPianController> push(const Value& record) {
    auto page = std::dynamic_pointer_cast<KpYuPianController>(KpScreenSlots::make("KpYuPianController", Value{{"data", record}}));
    EXPECT_TRUE(page);
    nav()->pushViewController(page, false);
    finish();
    return page;
  }
  // Pulls the panel's handle so that the panel's top moves to `top`.
  void pullPanel(const std::shared_ptr<KpYuPianController>& page, double top) {
    const CGPoint handle = page->buttonView->convertPointToView(CGPointMake(W / 2, 18), nullptr);
    driver.drag(handle, CGPointMake(handle.x, handle.y + top - page->buttonView->y()), 0.5, 10, true);
    finish();
  }
  void showQuestion(const std::shared_ptr<KpYuPianController>& page, std::size_t i) {
    page->sc->setContentOffset(CGPointMake((W - 20) * static_cast<double>(i), 0));
    NSRunLoop::main().runUntilIdle();
  }
  std::shared_ptr<UIView> content(const std::shared_ptr<KpYuPianController>& page, std::size_t i) {
    return page->questionPages().at(i)->viewWithTag(KpYuPianController::kContentTagBase + static_cast<int>(i));
  }
  // A control that something in front of it (a toast, the keyboard on its way out) keeps from a
  // tap for a while is tapped once it is free: taps wait for their controls.
  bool tapWhenFree(const UILocator& control) {
    return runUntil([&] { return driver.tap(control) || (advance(0.1), false); }, 10);
  }
  bool fillWhenFree(const UILocator& field, const std::string& text) {
    return runUntil([&] { return driver.fill(field, text) || (advance(0.1), false); }, 10);
  }
  // The records made up here name questions the server does not have: it refuses each answer,
  // the page says so over the whole screen and opens the question again. The server holds its
  // replies while the answered page is looked at; then each answer's reply is waited for and
  // its toast let go before the next step.
  void holdReplies() { server->pause(); }
  void answerRefused() {
    server->resume();
    ASSERT_TRUE(settle([] { return !KpZAnswerSender::shared().isSending(); }));
    EXPECT_TRUE(toastShows("缺少题目编号"));
    finish();
  }
  static std::string imageOf(const std::shared_ptr<UIView>& v) {
    auto iv = std::dynamic_pointer_cast<UIImageView>(v);
    return iv && iv->image() ? iv->image()->name() : "";
  }
  double W = 0, H = 0;
};

TEST_F(PassagePageTest, SampleItemAnsweredAndSubmitted) {
  auto player = openModule(101, 4);
  ASSERT_TRUE(player);
  auto page = this->page<KpYuPianController>(player);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->yupian.questionListArray.size(), 3u);
  // The long passage's box is as high as half the screen allows; the panel shows its handle only.
  EXPECT_DOUBLE_EQ(page->titleView->height(), H / 2 + 30);
  EXPECT_DOUBLE_EQ(page->buttonView->y(), H - 36);
  EXPECT_FALSE(page->listenButton->isHidden());
  EXPECT_TRUE(driver.find(UILocator::label("图片")));
  EXPECT_DOUBLE_EQ(page->videoButton->y(), 84 + page->topImageV->height() + 20);
  shot("passage-folded");

  // The panel follows the handle within 134..H−36; the box ends 20 above the panel.
  pullPanel(page, 200);
  EXPECT_DOUBLE_EQ(page->buttonView->y(), 200);
  EXPECT_DOUBLE_EQ(page->titleView->height(), 96);
  EXPECT_DOUBLE_EQ(page->topImageV->height(), 116);
  pullPanel(page, 100);
  EXPECT_GE(page->buttonView->y(), 134) << "past the top limit the panel stays";
  pullPanel(page, 200);

  // A wrong choice: marks on the tapped and the right option, the analysis, and the lock.
  ASSERT_TRUE(tapWhenFree(UILocator::text("John")));
  auto page0 = content(page, 0);
  EXPECT_EQ(imageOf(page0->viewWithTag(20 + 1)->viewWithTag(81)), "error");
  EXPECT_EQ(imageOf(page0->viewWithTag(20)->viewWithTag(80)), "dui");
  EXPECT_TRUE(driver.hasText("解析: 短文第二句：I'm Mike."));
  const auto mike = std::dynamic_pointer_cast<MyBtn>(page0->viewWithTag(20));
  driver.tap(UILocator::text("Mike"));
  EXPECT_FALSE(mike->isSelected()) << "one answer locks the question";
  ASSERT_TRUE(settle([&] { return sentExactly(kAnswerPath).size() == 1; }));
  EXPECT_EQ(sentField(kAnswerPath, "questionSubmitAnswerStr"),
            *page->yupian.questionListArray[0].answerListArray[1].questionAnswerId);
  // The choice goes out under "StudentExaminationQuestionId", the fill-in below under the
  // lower-case name.
  EXPECT_EQ(sentField(kAnswerPath, "StudentExaminationQuestionId"), *page->yupian.questionListArray[0].studentExaminationQuestionId);
  EXPECT_EQ(sentField(kAnswerPath, "studentExaminationQuestionId"), "");
  shot("passage-answered");

  // The fill-in question on the last page, right with an accepted answer; then the submit.
  showQuestion(page, 2);
  ASSERT_TRUE(fillWhenFree(UILocator::label("填空3-1"), "apples"));
  ASSERT_TRUE(tapWhenFree(UILocator::label("确定3-1")));
  EXPECT_TRUE(driver.hasText("正确答案: apple,apples"));
  ASSERT_TRUE(settle([&] { return sentExactly(kAnswerPath).size() == 2; }));
  EXPECT_EQ(sentField(kAnswerPath, "studentExaminationQuestionId", 1), *page->yupian.questionListArray[2].studentExaminationQuestionId);
  EXPECT_EQ(sentField(kAnswerPath, "StudentExaminationQuestionId", 1), "");
  ASSERT_TRUE(tapWhenFree(UILocator::label("提交")));
  ASSERT_TRUE(settle([&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].slot, "KpZTrainResultViewController");
  EXPECT_EQ(opened[0].args["studentExaminationId"], *page->yupian.studentExaminationId);
  EXPECT_EQ(opened[0].args["where"], "suiyixue");
  EXPECT_EQ(opened[0].args["top"], "yupian");
  finish();
  EXPECT_TRUE(*opened[0].animated);
  EXPECT_EQ(sentField(kSubmitPath, "studentExaminationId"), *page->yupian.studentExaminationId);
  // The server scored what the page sent: the choice wrong, the fill-in right.
  Value score = post("/Examination/ShowSubmitStudentExamination",
                     Value{{"studentExaminationId", *page->yupian.studentExaminationId}});
  EXPECT_DOUBLE_EQ(doubleValue(score["data"]["Score"]), 50);
}

TEST_F(PassagePageTest, FillInIsRightWhenEveryPieceIsAccepted) {
  const std::pair<std::string, bool> cases[] = {
      {"apples", true}, {"apple^apples", true}, {"Apple", false}, {" apple", false}, {"apple^pear", false}};
  Value qs = Value::array();
  for (std::size_t i = 0; i < std::size(cases); ++i) qs.push_back(fillIn(std::to_string(i + 1)));
  auto page = push(passage(qs));
  pullPanel(page, 200);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    showQuestion(page, i);
    const std::string n = std::to_string(i + 1);
    ASSERT_TRUE(fillWhenFree(UILocator::label("填空" + n + "-1"), cases[i].first)) << i;
    holdReplies();
    ASSERT_TRUE(tapWhenFree(UILocator::label("确定" + n + "-1"))) << i;
    auto ok = content(page, i)->viewWithTag(80);
    auto okButton = std::dynamic_pointer_cast<UIButton>(ok);
    EXPECT_EQ(okButton->backgroundImageForState(UIControlStateNormal)->name(), cases[i].second ? "dui" : "error")
        << cases[i].first;
    EXPECT_FALSE(okButton->isUserInteractionEnabled());
    EXPECT_FALSE(content(page, i)->viewWithTag(10166)->isHidden());
    ASSERT_NO_FATAL_FAILURE(answerRefused());
    // Refused, the blank is open again with its text, unmarked, the analysis hidden.
    EXPECT_EQ(okButton->backgroundImageForState(UIControlStateNormal)->name(), "ok");
    EXPECT_TRUE(okButton->isUserInteractionEnabled());
    EXPECT_TRUE(content(page, i)->viewWithTag(20)->isUserInteractionEnabled());
    EXPECT_EQ(std::dynamic_pointer_cast<UITextField>(content(page, i)->viewWithTag(20))->text(), cases[i].first);
    EXPECT_TRUE(content(page, i)->viewWithTag(10166)->isHidden());
    EXPECT_TRUE(page->anaDic.at(i)->isHidden());
  }
  ASSERT_TRUE(settle([&] { return sentExactly(kAnswerPath).size() == std::size(cases); }));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sentField(kAnswerPath, "questionSubmitAnswerStr", i), "fa" + std::to_string(i + 1) + "|" + cases[i].first);
  }

  // An empty answer: a toast, no request, the question stays open.
  auto fresh = push(passage(Value::array({fillIn("1")})));
  pullPanel(fresh, 200);
  ASSERT_TRUE(tapWhenFree(UILocator::label("确定1-1")));
  EXPECT_TRUE(toastShows("请输入答案"));
  finish();
  EXPECT_EQ(sentExactly(kAnswerPath).size(), std::size(cases));
  EXPECT_TRUE(content(fresh, 0)->viewWithTag(80)->isUserInteractionEnabled());
}

// Questions sharing a number keep their own analyses; a stem-only last question has its submit
// over its stem and no analysis to show; a refused submit leaves the page and can be sent again.
TEST_F(PassagePageTest, SharedNumbersStemOnlyAndARefusedSubmit) {
  Value stemOnly{{"Type", "2"}, {"No", "3"}, {"Content", "Read it aloud."}, {"Analysis", "朗读"},
                 {"AnswerList", Value::array({Value{{"Content", "x"}}})}};
  auto page = push(passage(Value::array({choice("1", "Mike"), choice("1", "Tom"), stemOnly})));
  pullPanel(page, 200);
  showQuestion(page, 1);
  holdReplies();
  ASSERT_TRUE(tapWhenFree(UILocator::text("Tom")));
  EXPECT_FALSE(page->anaDic.at(1)->isHidden());
  EXPECT_TRUE(page->anaDic.at(0)->isHidden());
  ASSERT_NO_FATAL_FAILURE(answerRefused());
  // Refused, the choice is open again: no option chosen or marked, the analysis hidden.
  auto tom = std::dynamic_pointer_cast<MyBtn>(content(page, 1)->viewWithTag(20));
  EXPECT_FALSE(tom->isSelected());
  EXPECT_TRUE(tom->isUserInteractionEnabled());
  EXPECT_EQ(imageOf(tom->viewWithTag(80)), "choose0");
  EXPECT_TRUE(page->anaDic.at(1)->isHidden());
  auto last = content(page, 2);
  EXPECT_DOUBLE_EQ(last->viewWithTag(999)->y(), 20);
  EXPECT_FALSE(last->viewWithTag(20));
  EXPECT_FALSE(content(page, 0)->viewWithTag(999));

  showQuestion(page, 2);
  ASSERT_TRUE(tapWhenFree(UILocator::label("提交")));
  ASSERT_TRUE(settle([&] { return toastShows("没有找到这次练习"); }));
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(ProgressHUD::HUDForView(page->view()));
  finish();
  ASSERT_TRUE(tapWhenFree(UILocator::label("提交")));
  ASSERT_TRUE(settle([&] { return sentExactly(kSubmitPath).size() == 2; }));
  finish();

  // No questions: an empty pager and no submit button.
  auto empty = push(passage(Value::array()));
  EXPECT_TRUE(empty->questionPages().empty());
  EXPECT_FALSE(driver.find(UILocator::label("提交")));
}

TEST_F(PassagePageTest, PictureViewerAndListenButton) {
  auto player = openModule(101, 4);
  auto page = this->page<KpYuPianController>(player);
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap(UILocator::label("图片")));
  ASSERT_TRUE(page->zoomPictureView);
  EXPECT_TRUE(page->zoomPictureView->superview() == page->view());
  EXPECT_TRUE(settle([&] { return page->zoomPictureView->imageView()->image() != nullptr; })) << "the item's picture";
  shot("passage-picture");
  driver.tapAt(CGPointMake(W / 2, H / 2));
  advance(1);
  EXPECT_FALSE(page->zoomPictureView->superview()) << "a single tap closes the viewer";

  // Tap three times: play, pause, play again.
  const char* expected[] = {"btn_listen_pressed", "btn_listen_normal", "btn_listen_pressed"};
  for (const char* image : expected) {
    ASSERT_TRUE(driver.tap(UILocator::label("听音频")));
    EXPECT_EQ(page->listenButton->backgroundImageForState(UIControlStateNormal)->name(), image);
  }
  ASSERT_EQ(page->musicDic.size(), 1u);
  auto first = page->musicDic.begin()->second;
  // The clip plays to its end; the next tap hears it again from a new player.
  std::shared_ptr<RecordingAudioStream> stream;
  for (const auto& st : audio->playingStreams()) {
    for (const auto& a : st->actions()) {
      if (a.find("passage.wav") != std::string::npos) stream = st;
    }
  }
  ASSERT_TRUE(stream) << "the passage audio plays";
  stream->fireReady(2);
  stream->fireEnded();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(first->ob, 0);
  ASSERT_TRUE(driver.tap(UILocator::label("听音频")));
  EXPECT_NE(page->musicDic.begin()->second, first);
  EXPECT_EQ(page->listenButton->backgroundImageForState(UIControlStateNormal)->name(), "btn_listen_pressed");
  EXPECT_TRUE(page->listenButton->isSelected());
  first.reset();
  std::weak_ptr<TloAVPlayer> listen = page->musicDic.begin()->second;
  // Leaving the page ends the clip.
  nav()->popViewControllerAnimated(false);
  finish();
  EXPECT_TRUE(page->musicDic.empty());
  EXPECT_FALSE(listen.lock());
  for (const auto& st : audio->playingStreams()) {
    for (const auto& a : st->actions()) EXPECT_EQ(a.find("passage.wav"), std::string::npos) << "still playing: " << a;
  }

  // With IsShowReferrer "1" the listen button is hidden even though the passage has audio.
  NSUserDefaults::standardUserDefaults().setObject("1", "IsShowReferrer");
  auto again = openModule(101, 4);
  auto hidden = this->page<KpYuPianController>(again);
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->listenButton->isHidden());
}

}  // namespace

namespace {

// Test training's redo of a submitted passage opens this page with the reply's passage, answered
// into the new attempt the redo made; its submit leads to the result with no entry tag.
TEST_F(PassagePageTest, RedoFromTestTrainingRoundTrip) {
  auto training = KpScreenSlots::make("KpZTrainingViewController",
                                      Value{{"type", "15"}, {"StudentExaminationId", "9003"}, {"where", "renwuliebiao"}});
  ASSERT_TRUE(training);
  nav()->pushViewController(training, true);
  ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<KpYuPianController>(nav()->topViewController()) != nullptr; }));
  finish();
  auto page = std::dynamic_pointer_cast<KpYuPianController>(nav()->topViewController());
  EXPECT_EQ(page->yupian.name, "My Day");
  EXPECT_FALSE(page->where);
  const std::string attempt = page->yupian.studentExaminationId.value_or("");
  EXPECT_NE(attempt, "9003") << "the redo answers into a new attempt";
  EXPECT_EQ(page->title(), "语篇");
  shot("passage-redo");

  pullPanel(page, 200);
  ASSERT_TRUE(tapWhenFree(UILocator::text("At six.")));
  showQuestion(page, 1);
  ASSERT_TRUE(fillWhenFree(UILocator::label("填空2-1"), "soccer"));
  ASSERT_TRUE(tapWhenFree(UILocator::label("确定2-1")));
  ASSERT_TRUE(tapWhenFree(UILocator::label("提交")));
  ASSERT_TRUE(settle([&] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].args["studentExaminationId"], attempt);
  EXPECT_TRUE(opened[0].args["where"].is_null());
  EXPECT_EQ(opened[0].args["top"], "yupian");
  Value score = post("/Examination/ShowSubmitStudentExamination", Value{{"studentExaminationId", attempt}});
  EXPECT_DOUBLE_EQ(doubleValue(score["data"]["Score"]), 100);
}

}  // namespace

// On both phone sizes: a fill-in field being typed into stays above the keyboard (its page
// scrolls it up and back), and the last page's analysis stands clear of the submit button.
class PassageOnPhoneSizesTest : public PassagePageTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  CGSize screen() const override { return GetParam(); }
};

TEST_P(PassageOnPhoneSizesTest, TheFieldStaysAboveTheKeyboardAndTheAnalysisClearOfSubmit) {
  auto page = push(passage(Value::array({choice("1", "Mike"), fillIn("2")})));
  pullPanel(page, 140);
  showQuestion(page, 1);
  auto questionPage = page->questionPages().at(1);
  const CGPoint rest = questionPage->contentOffset();
  auto field = std::dynamic_pointer_cast<UITextField>(content(page, 1)->viewWithTag(20));
  ASSERT_TRUE(field);
  ASSERT_TRUE(driver.tap(field));
  finish();
  auto keyboard = UIKeyboard::shared();
  ASSERT_TRUE(keyboard->isVisible());
  const CGRect whole = field->convertRectToView(field->bounds(), nullptr);
  EXPECT_EQ(driver.visibleRect(field), whole);
  EXPECT_LE(CGRectGetMaxY(whole), keyboard->frameInWindow().origin.y);
  ASSERT_TRUE(driver.type("apples"));
  EXPECT_EQ(field->text(), "apples");

  holdReplies();
  ASSERT_TRUE(tapWhenFree(UILocator::label("确定2-1")));
  finish();
  auto analysis = page->anaDic.at(1);
  EXPECT_FALSE(analysis->isHidden());
  auto submit = content(page, 1)->viewWithTag(KpYuPianController::kSubmitTag);
  ASSERT_TRUE(submit);
  EXPECT_GE(analysis->y(), CGRectGetMaxY(submit->frame()));
  EXPECT_GE(content(page, 1)->height(), CGRectGetMaxY(analysis->frame()));

  ASSERT_NO_FATAL_FAILURE(answerRefused());

  // Editing over, the page is back where it was.
  page->view()->endEditing(true);
  finish();
  EXPECT_FALSE(keyboard->isVisible());
  EXPECT_EQ(questionPage->contentOffset(), rest);
  EXPECT_EQ(questionPage->contentInset(), UIEdgeInsets{});
}

TEST_P(PassageOnPhoneSizesTest, ALongPassageEndsInsideItsTextView) {
  std::string text;
  // Words of many lengths, so that a narrower width wraps differently.
  for (int i = 0; i < 1500; ++i) text += std::string(static_cast<std::size_t>(i * 7 % 9 + 1), static_cast<char>('a' + i % 26)) + " ";
  Value record = passage(Value::array({choice("1", "Mike")}));
  record["Content"] = text;
  auto page = push(record);
  // The text as the text view lays it out: inside its container insets, 5 in from each side.
  auto view = page->titleContentLb;
  const UIEdgeInsets inset = view->textContainerInset;
  TextLayoutOptions laid;
  laid.width = view->width() - inset.left - inset.right - 10;
  laid.font = view->font;
  const double need = TextLayout::measure(NSAttributedString(text), laid).height + inset.top + inset.bottom;
  // Measured at the view's full width the text would seem shorter than it is.
  EXPECT_LT(KpYuPianController::getStringSizeOfRect(CGSizeMake(view->width(), 0), 13, text).height + 30, need);
  EXPECT_GE(view->height(), need);
  EXPECT_EQ(page->titleSctoll->contentSize().height, view->height());
}

INSTANTIATE_TEST_SUITE_P(Phones, PassageOnPhoneSizesTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height)); });
