// The dictation page in the player against the demo server: what the submit sends (every row,
// also one scrolled out of view, exactly as typed), the chain's order and its result screen with
// the server's marks, refusals, a submit whose reply was lost, a second "提交" while one runs, and
// the keyboard lift.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "LoopbackServer.h"
#include "PagesFixture.h"
#include "foundation/Settings.h"
#include "foundation/NSRunLoop.h"
#include "progresshud/ProgressHUD.h"
#include "support/DroppingProxy.h"
#include "study/modules/KpDictateController.h"
#include "study/modules/KpDictateResultController.h"
#include "study/modules/questionCell.h"
#include "questions/resultView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace {

const char* const kChain[] = {"/Examination/SubmitStudentExaminationQuestion", "/Examination/SubmitStudentExamination",
                              "/Examination/ShowSubmitStudentExamination",
                              "/Examination/ShowStudentExaminationQuestionList"};

class DictationPageTest : public PagesTest {
 protected:
  std::shared_ptr<KpDictateController> openDictation() {
    player = openModule(101, 8);
    auto p = player ? page<KpDictateController>(player) : nullptr;
    EXPECT_TRUE(p);
    return p;
  }
  // Scrolls the table as a finger would, so that row `row` comes into view.
  void scrollTo(const std::shared_ptr<KpDictateController>& p, double offset) {
    auto table = p->questionTable.lock();
    table->setContentOffset(CGPointMake(0, offset));
    NSRunLoop::main().runUntilIdle();
    table->layoutIfNeeded();
  }
  std::string answerKey(const KpZTestTrainQuestion& q) {
    return q.studentExaminationQuestionId + "_" + q.answerList.at(0).questionAnswerId + "|";
  }
  std::vector<std::string> chainSent() const {
    std::vector<std::string> paths;
    for (const auto& r : sent()) {
      for (const char* path : kChain) {
        const std::string p(path);
        if (r.url.size() >= p.size() && r.url.compare(r.url.size() - p.size(), p.size(), p) == 0) paths.push_back(p);
      }
    }
    return paths;
  }
  // Each row's answer line ends inside the table, on whatever screen.
  void expectLinesInsideTheTable() {
    auto p = openDictation();
    ASSERT_TRUE(p);
    auto table = p->questionTable.lock();
    const CGRect tableRect = table->convertRectToView(table->bounds(), nullptr);
    int rows = 0;
    for (const auto& cell : table->visibleCells()) {
      auto row = std::dynamic_pointer_cast<questionCell>(cell);
      if (!row) continue;
      auto field = row->answer.lock();
      const CGRect line = field->convertRectToView(field->bounds(), nullptr);
      EXPECT_LE(CGRectGetMaxX(line), CGRectGetMaxX(tableRect));
      EXPECT_GT(line.size.width, 100);
      ++rows;
    }
    EXPECT_GT(rows, 0);
  }
  // Scrolled to the end, every row in view shows its number and its speaker whole: none reaches
  // past its own row, and the last is not cut by the table's edge.
  void expectEveryRowWhole(const std::string& name) {
    auto p = openDictation();
    ASSERT_TRUE(p);
    auto table = p->questionTable.lock();
    const long rows = table->numberOfRowsInSection(0);
    ASSERT_GT(rows * KpDictateController::kRowHeight, table->height()) << "the list must scroll";
    scrollTo(p, table->contentSize().height - table->height());
    finish();
    shot("dictation-end-" + name);
    auto last = std::dynamic_pointer_cast<questionCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(rows - 1, 0)));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->indexLable.lock()->text(), std::to_string(rows) + ".");
    int seen = 0;
    for (const auto& c : table->visibleCells()) {
      auto row = std::dynamic_pointer_cast<questionCell>(c);
      if (!row) continue;
      const CGRect cellRect = row->convertRectToView(row->bounds(), nullptr);
      for (std::shared_ptr<UIView> v : {std::static_pointer_cast<UIView>(row->indexLable.lock()),
                                        std::static_pointer_cast<UIView>(row->soundBtn.lock())}) {
        const CGRect whole = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_TRUE(CGRectContainsRect(cellRect, whole)) << row->indexLable.lock()->text();
        if (row != last) continue;
        const CGRect shown = driver.visibleRect(v);
        EXPECT_NEAR(shown.size.height, whole.size.height, 0.01) << "last row cut";
        EXPECT_NEAR(shown.size.width, whole.size.width, 0.01);
      }
      EXPECT_TRUE(showsWholeText(*row->indexLable.lock()));
      ++seen;
    }
    EXPECT_GT(seen, 1);
  }
  std::shared_ptr<KpTaskItemController> player;
};

class DictationSmallScreenTest : public DictationPageTest {
 protected:
  CGSize screen() const override { return CGSizeMake(320, 480); }
};

TEST_F(DictationPageTest, AnswerLinesEndInsideTheTable) { expectLinesInsideTheTable(); }
TEST_F(DictationSmallScreenTest, AnswerLinesEndInsideTheTable) { expectLinesInsideTheTable(); }
TEST_F(DictationPageTest, EveryRowShowsWholeScrolledToTheEnd) { expectEveryRowWhole("375x667"); }
TEST_F(DictationSmallScreenTest, EveryRowShowsWholeScrolledToTheEnd) { expectEveryRowWhole("320x480"); }

TEST_F(DictationPageTest, SubmitSendsEveryRowAsTypedAndShowsTheServersResult) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  const auto& words = p->dictate.questionListArray;
  ASSERT_EQ(words.size(), 8u);
  shot("dictation-page");
  // A row's sound button plays that word, and only when tapped.
  const auto before = audio->loadedUrls().size();
  ASSERT_TRUE(driver.tap(UILocator::label("读音2")));
  ASSERT_TRUE(settle([&] { return audio->loadedUrls().size() > before; }));
  EXPECT_NE(audio->loadedUrls().back().find(words[1].answerList[0].content + ".wav"), std::string::npos)
      << audio->loadedUrls().back();

  // Row 1 right, row 2 left empty, row 3 with blanks, row 8 typed after scrolling to it; then the
  // table goes back to the top, so row 8 is out of view when "提交" is tapped.
  ASSERT_TRUE(driver.fill(UILocator::label("答案1"), words[0].answerList[0].content));
  ASSERT_TRUE(driver.fill(UILocator::label("答案3"), " " + words[2].answerList[0].content + " "));
  scrollTo(p, 200);
  ASSERT_TRUE(driver.fill(UILocator::label("答案8"), words[7].answerList[0].content));
  p->view()->endEditing(true);
  scrollTo(p, 0);
  finish();
  ASSERT_FALSE(driver.find(UILocator::label("答案8"))) << "row 8 is out of view";

  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  auto nav = this->nav();
  ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController()) != nullptr; }));
  finish();

  std::string expected;
  const std::string typed[] = {words[0].answerList[0].content, "", " " + words[2].answerList[0].content + " ", "", "", "", "",
                               words[7].answerList[0].content};
  for (std::size_t i = 0; i < 8; ++i) expected += (i ? "," : "") + answerKey(words[i]) + typed[i];
  EXPECT_EQ(sentField(kChain[0], "questionSubmitAnswerStr"), expected);
  EXPECT_EQ(sentField(kChain[0], "studentExaminationQuestionId"), words[0].studentExaminationQuestionId);
  EXPECT_EQ(sentField(kChain[1], "studentExaminationId"), *p->dictate.studentExaminationId);
  EXPECT_EQ(sentField(kChain[2], "studentExaminationId"), *p->dictate.studentExaminationId);
  EXPECT_EQ(sentField(kChain[3], "Type"), "1");
  EXPECT_EQ(sentField(kChain[3], "StudentExaminationId"), *p->dictate.studentExaminationId);
  EXPECT_EQ(chainSent(), std::vector<std::string>(std::begin(kChain), std::end(kChain)));

  // Three of eight right as the server judges (blanks at a word's ends ignored): 37.5; the marks
  // by the same rule on the server's stored answers, kept as typed, so they agree with the score.
  auto result = std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController());
  EXPECT_EQ(result->scoreLabel()->text(), "37.5");
  std::vector<std::string> marks, answers;
  for (const auto& v : result->showResult.lock()->subviews()) {
    if (auto r = std::dynamic_pointer_cast<resultView>(v)) {
      marks.push_back(r->judge.lock()->image()->name());
      answers.push_back(r->myanswer.lock()->text());
    }
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"dui", "error", "dui", "error", "error", "error", "error", "dui"}));
  EXPECT_EQ(answers[2], typed[2]);
  shot("dictation-result");

  // Back returns to the player.
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  finish();
  EXPECT_EQ(nav->topViewController(), player);
}

// A refused step ends the chain with the server's message; nothing is pushed and "提交" works
// again. Here step 2 is refused (the attempt id is not the pupil's), then step 1 (the first
// submit closed nothing, but a second page on a closed attempt is refused at once).
TEST_F(DictationPageTest, RefusalsEndTheChain) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  auto nav = this->nav();
  auto stray = KpDictateController::create();
  stray->dictate = p->dictate;
  stray->dictate.studentExaminationId = "999999";
  nav->pushViewController(stray, false);
  finish();
  stray->sub(nullptr);
  ASSERT_TRUE(settle([&] { return toastShows("没有找到这次练习"); }));
  EXPECT_EQ(sentExactly(kChain[2]).size(), 0u);
  EXPECT_EQ(nav->topViewController(), stray);
  EXPECT_FALSE(ProgressHUD::HUDForView(stray->view()));
  EXPECT_FALSE(stray->isSubmitting());

  // The real attempt closes; a submit of the same answers again is refused at step 1.
  Value closed = post(kChain[1], Value{{"studentExaminationId", *p->dictate.studentExaminationId}});
  ASSERT_EQ(intValue(closed["success"]), 1);
  finish();
  const std::size_t before = sentExactly(kChain[1]).size();
  stray->sub(nullptr);
  ASSERT_TRUE(settle([&] { return !stray->isSubmitting(); }));
  EXPECT_TRUE(toastShows("这次练习已经提交，不能再作答"));
  EXPECT_EQ(sentExactly(kChain[1]).size(), before) << "no scoring after a refused answer sheet";
  EXPECT_EQ(nav->topViewController(), stray);
}

// The server scores the attempt but every reply to the submit (sent again under its key) is lost:
// "请求失败". The next "提交" sends the answers again, which the closed attempt refuses; the page
// then finds the scored attempt and shows its result, without scoring anything a second time.
TEST_F(DictationPageTest, ASubmitWhoseReplyWasLostShowsItsResultOnTheNextSubmit) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto p = openDictation();
  ASSERT_TRUE(p);
  const auto& words = p->dictate.questionListArray;
  ASSERT_EQ(words.size(), 8u);
  ASSERT_TRUE(driver.fill(UILocator::label("答案1"), words[0].answerList[0].content));
  p->view()->endEditing(true);
  finish();

  const std::string submit = std::string(kChain[1]) + "$";
  proxy.drop(submit);
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  ASSERT_TRUE(settle([&] { return !p->isSubmitting(); }));
  EXPECT_TRUE(toastShows("请求失败"));
  auto submitsSent = [&] {  // distinct writes: one sent again keeps its key
    std::set<std::string> keys;
    for (const auto& key : proxy.headerSent(submit, "Idempotency-Key")) keys.insert(key);
    return keys.size();
  };
  ASSERT_GE(proxy.answered(submit), 1u);
  ASSERT_EQ(submitsSent(), 1u);
  EXPECT_EQ(nav()->topViewController(), player);
  finish();

  proxy.forward(submit);
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  auto nav = this->nav();
  ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController()) != nullptr; }));
  finish();
  auto result = std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController());
  EXPECT_EQ(result->scoreLabel()->text(), "12.5");
  EXPECT_EQ(submitsSent(), 1u);
  EXPECT_FALSE(ProgressHUD::HUDForView(p->view()));
  EXPECT_FALSE(p->isSubmitting());
}

// The attempt was submitted on another device: the sheet is refused, and the pupil is told the
// words typed here did not count before the server's result opens.
TEST_F(DictationPageTest, ASheetRefusedAsSubmittedElsewhereSaysSoBeforeTheResult) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  Value closed = post(kChain[1], Value{{"studentExaminationId", *p->dictate.studentExaminationId}});
  ASSERT_EQ(intValue(closed["success"]), 1);
  finish();
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  auto nav = this->nav();
  ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController()) != nullptr; }));
  EXPECT_TRUE(toastShows("这次练习已在其他设备上提交"));
  EXPECT_FALSE(p->isSubmitting());
}

TEST_F(DictationPageTest, SecondSubmitWhileOneRunsDoesNothing) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  p->sub(nullptr);
  p->sub(nullptr);
  auto nav = this->nav();
  ASSERT_TRUE(settle([&] { return std::dynamic_pointer_cast<KpDictateResultController>(nav->topViewController()) != nullptr; }));
  EXPECT_EQ(sentExactly(kChain[0]).size(), 1u);
  EXPECT_EQ(sentExactly(kChain[1]).size(), 1u);

  // With no words the page says so, and "提交" sends nothing.
  auto empty = KpDictateController::create();
  nav->pushViewController(empty, false);
  finish();
  EXPECT_TRUE(driver.isVisible(driver.find(UILocator::text("暂无可练习的内容"))));
  shot("dictation-without-words");
  ASSERT_TRUE(driver.tap(UILocator::text("提交")));
  EXPECT_TRUE(toastShows("暂无可练习的内容"));
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(sentExactly(kChain[0]).size(), 1u);
  EXPECT_FALSE(empty->isSubmitting());
}

// A score or word list that comes back without data shows the reply's message (or "暂无结果")
// and leaves the pupil on the page, free to submit again.
TEST_F(DictationPageTest, AResultWithoutDataStaysOnThePage) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  struct Case {
    const char* emptyStep;
    const char* message;
    const char* shown;
  };
  for (const Case& c : {Case{kChain[2], "", "暂无结果"}, Case{kChain[2], "成绩还在统计中", "成绩还在统计中"},
                        Case{kChain[3], "", "暂无结果"}}) {
    SCOPED_TRACE(std::string(c.emptyStep) + " " + c.shown);
    LoopbackServer fake;
    const std::string ok = R"({"success":1,"code":0,"message":"","data":{"Score":80}})";
    const std::string empty = std::string(R"({"success":1,"code":0,"message":")") + c.message + R"(","data":null})";
    for (const char* step : kChain) {
      fake.post(std::string("/api") + step, LoopbackServer::reply(200, "application/json",
                                                                 std::string(step) == c.emptyStep ? empty : ok));
    }
    fake.start();
    Settings::shared().set("api.host", fake.host());
    finish();
    ASSERT_TRUE(driver.tap(UILocator::text("提交")));
    ASSERT_TRUE(settle([&] { return !p->isSubmitting(); }));
    EXPECT_TRUE(toastShows(c.shown));
    EXPECT_EQ(nav()->topViewController(), player);
    EXPECT_FALSE(ProgressHUD::HUDForView(p->view()));
    Settings::shared().set("api.host", server->hostPort());
  }
}

class DictationLiftTest : public DictationPageTest {
 protected:
  CGSize screen() const override { return CGSizeMake(320, 568); }
};

// 568 − 216 = 352 of the page stays above the keyboard: a row whose top is on screen at y
// lifts the table by y + 200 − 352 when that is 1 or more; scrolling counts.
TEST_F(DictationLiftTest, KeyboardLiftFollowsTheRowOnScreen) {
  auto p = openDictation();
  ASSERT_TRUE(p);
  auto table = p->questionTable.lock();
  auto frame = p->kuang.lock();
  struct Case {
    double offset;
    int row;
    double tableY;
  };
  const Case cases[] = {
      {0, 3, 75},         // row at 130: −22, nothing moves
      {0, 5, 75 - 108},   // row at 260: 108
      {130, 7, 75 - 108}, // row 7 at 390 scrolled by 130: on screen at 260
      {20, 7, 75 - 186},  // on screen at 370: 218, held to 186
  };
  for (const auto& c : cases) {
    scrollTo(p, c.offset);
    // The row's cell, also when only its top edge is in view.
    auto cell = std::dynamic_pointer_cast<questionCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(c.row - 1, 0)));
    ASSERT_TRUE(cell) << c.row;
    auto fieldView = cell->answer.lock();
    p->textFieldDidBeginEditing(*fieldView);
    EXPECT_DOUBLE_EQ(table->y(), c.tableY) << c.row << " at " << c.offset;
    EXPECT_DOUBLE_EQ(frame->y(), c.tableY - 5) << c.row;
    p->textFieldDidEndEditing(*fieldView);
    finish();
    EXPECT_DOUBLE_EQ(table->y(), 75);
    EXPECT_DOUBLE_EQ(frame->y(), 70);
  }
  // Through the window: tapping a field lifts, a tap beside the fields puts the table back.
  scrollTo(p, 0);
  ASSERT_TRUE(driver.tap(UILocator::label("答案5")));
  EXPECT_DOUBLE_EQ(table->y(), 75 - 108);
  shot("dictation-lift");
  driver.tapAt(CGPointMake(317, 200));  // beside the table, above the keyboard
  finish();
  EXPECT_DOUBLE_EQ(table->y(), 75);
}

}  // namespace
