// The training screen through the driver: loading by kind, resuming, paging, the clock,
// submitting and its faults, leaving, and the playlist.
#include <set>

#include "TrainingFixture.h"

#include "../study/StudyApi.h"

#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/Settings.h"
#include "media/RecordingAudioStream.h"
#include "progresshud/ProgressHUD.h"
#include "exam/KpZAnswerSender.h"
#include "exam/KpZGroupPager.h"
#include "training/KpZTrainingViewController.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace {

std::vector<std::string> requestsTo(const std::vector<SentRequest>& all, const std::string& path) {
  std::vector<std::string> out;
  for (const auto& r : all) {
    if (r.url.find(path) != std::string::npos) out.push_back(r.body.empty() ? r.url : r.body);
  }
  return out;
}

}  // namespace

class TrainingScreenTest : public TrainingTest {
 protected:
  // Makes the web API unreachable (a port nobody listens on) or reachable again.
  void cutNetwork(bool cut) {
    Settings::shared().set("api.host", cut ? std::string("127.0.0.1:9") : server->hostPort());
  }
  std::string counter(const std::shared_ptr<KpZTrainingViewController>& vc) { return vc->pager()->topLabel->text(); }
  std::string title(const std::shared_ptr<KpZTrainingViewController>& vc) { return vc->pager()->tiMuLabel->text(); }
  void swipe(SwipeDirection d) { driver.swipe(d, UILocator::at(CGPointMake(187, 300)), 120); }
  std::size_t stackSize() { return nav()->viewControllers().size(); }
};

TEST_F(TrainingScreenTest, RequestFieldsFollowTheExamKind) {
  struct Case {
    std::string type;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"9", {"TeachingPlanId", "Type", "WeekIndex"}},
      {"5", {"ClassTextBookIdOrMyTextBookId", "FreiarbeitId", "TeachingTaskId", "TeachingTaskItemId", "Type"}},
      {"11", {"KnowledgePointCategory", "QuestionId", "Type"}},
      {"1", {"ClassId", "TeachingTaskId", "ToUserId", "Type"}},
      {"3", {"ChallengeId", "Type"}},
      {"13", {"FreiarbeitId", "Type"}},
      {"7", {"KnowledgePointCategory", "Type"}},
      {"15", {"StudentExaminationId", "Type"}},
      {"17", {"ClassTextBookIdOrMyTextBookId", "TeachingTaskId", "Type"}},
      {"99", {"Type"}},
  };
  NSUserDefaults::standardUserDefaults().setObject("1", "ClassId");
  for (const auto& c : cases) {
    KpZTrainingViewController vc;
    vc.type = c.type;
    vc.where = "suiyixue";
    const Value fields = vc.examFields();
    std::vector<std::string> keys;
    for (auto it = fields.begin(); it != fields.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, c.keys) << c.type;
    // Unset properties go out as empty text, never as null.
    for (auto it = fields.begin(); it != fields.end(); ++it) EXPECT_TRUE(it.value().is_string()) << it.key();
    const std::string where = c.type == "1" ? "tiaozhan" : c.type == "3" ? "wobeitiaozhan" : "suiyixue";
    EXPECT_EQ(vc.where, where) << c.type;
    EXPECT_EQ(vc.directExercise, c.type == "17" ? "17" : "") << c.type;
    if (c.type == "1") { EXPECT_EQ(fields["ClassId"], "1"); }
  }
}

TEST_F(TrainingScreenTest, LoadOutcomes) {
  // A refused challenge (none found; a classmate no longer in the class): the server's message,
  // and the pupil is back where the challenge was chosen, never on an empty test.
  NSUserDefaults::standardUserDefaults().setObject(Value("1"), "ClassId");
  const std::pair<Value, std::string> challenges[] = {
      {Value{{"type", "3"}, {"ChallengeId", "1"}}, "没有找到这个挑战"},
      {Value{{"type", "1"}, {"toUserId", "1002"}, {"teachingTaskId", "1"}}, "只能挑战本班的同学"},
  };
  for (const auto& [args, message] : challenges) {
    auto refused = openTraining(args);
    ASSERT_TRUE(waitForToast(message)) << message;
    finishAnimations();
    EXPECT_EQ(stackSize(), 1u) << message;
    EXPECT_TRUE(driver.alertTexts().empty());
  }

  // Refused otherwise: the server's message, no pages, back leaves without asking.
  auto refused = openTraining(Value{{"type", "15"}, {"StudentExaminationId", "123456789"}});
  ASSERT_TRUE(waitForToast("没有找到这次练习"));
  EXPECT_EQ(counter(refused), "");
  finishAnimations();
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  finishAnimations();
  EXPECT_TRUE(driver.alertTexts().empty());
  EXPECT_EQ(stackSize(), 1u);

  // Transport failure: "加载失败", no pager, the clock does not run.
  cutNetwork(true);
  auto failed = openTraining(Value{{"type", "9"}, {"weekIndex", "1"}, {"teachingPlanId", "11"}});
  ASSERT_TRUE(waitForToast("加载失败"));
  EXPECT_FALSE(failed->pager()->scrollView);
  advance(3);
  EXPECT_EQ(failed->pager()->timerLabel->text(), "00时00分00秒");
  cutNetwork(false);
  nav()->popViewControllerAnimated(false);

  // A passage to redo hands over to the passage page with the reply's data; no clock.
  auto redo = openTraining(Value{{"type", "15"}, {"StudentExaminationId", "9003"}, {"where", "renwuliebiao"}});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpYuPianController");
  EXPECT_EQ(opened[0].args["data"]["Name"], "My Day");
  EXPECT_EQ(nav()->topViewController()->title(), "KpYuPianController");
  EXPECT_EQ(redo->timer, 0);
  nav()->popToRootViewControllerAnimated(false);

  // Browse mode: a submitted weekly test; no submit, board or clock; back pops without asking.
  auto browse = openTraining(Value{{"type", "9"}, {"weekIndex", "2"}, {"teachingPlanId", "11"}, {"where", "suiyixue"}});
  ASSERT_TRUE(browse->testTrain());
  EXPECT_FALSE(browse->viewShouldShow);
  EXPECT_TRUE(browse->pager()->titleRightButton->isHidden());
  EXPECT_TRUE(browse->pager()->diaoView->isHidden());
  EXPECT_FALSE(driver.hasText("00时00分"));
  // A right answer flies no coin in browse mode.
  const auto layers = browse->view()->layer()->sublayers().size();
  ASSERT_TRUE(driver.tap(UILocator::text("an")));
  EXPECT_EQ(browse->view()->layer()->sublayers().size(), layers);
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  finishAnimations();
  EXPECT_TRUE(driver.alertTexts().empty());
  EXPECT_EQ(stackSize(), 1u);
}

TEST_F(TrainingScreenTest, ResumesAtTheServersGroup) {
  const std::string item = dbText("SELECT key_item FROM exam_papers WHERE id = 500");
  auto vc = openTraining(Value{{"type", "5"}, {"teachingTaskId", "1111"}, {"teachingTaskItemId", item},
                               {"ClassTextBookIdOrMyTextBookId", "1"}, {"where", "renwuliebiao"}});
  ASSERT_TRUE(vc->testTrain());
  EXPECT_EQ(vc->currentPage(), 2);
  EXPECT_EQ(counter(vc), "3/5");
  EXPECT_EQ(title(vc), "3.");
  EXPECT_DOUBLE_EQ(vc->pager()->scrollView->contentOffset().x, 2 * 375);
  EXPECT_TRUE(driver.hasText("She ___ a teacher."));
  // Out-of-range positions open the first page.
  for (int index : {0, -1, 5}) {
    vc->pager()->resumeAt(index);
    EXPECT_EQ(vc->currentPage(), 0) << index;
    EXPECT_EQ(counter(vc), "1/5") << index;
  }
}

// A group's listen button shows unless the start-up reply said "1" for IsShowReferrer.
TEST_F(TrainingScreenTest, ListenButtonsFollowTheStartUpSetting) {
  for (const char* setting : {"1", "0"}) {
    NSUserDefaults::standardUserDefaults().setObject(setting, "IsShowReferrer");
    auto vc = openWeeklyTest();
    ASSERT_TRUE(vc && vc->testTrain()) << setting;
    EXPECT_EQ(driver.find(UILocator::label("listen")) != nullptr, std::string(setting) == "0") << setting;
  }
}

TEST_F(TrainingScreenTest, SlidingTurnsOnePagePerSwipe) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  EXPECT_EQ(counter(vc), "1/10");
  EXPECT_EQ(title(vc), "1.听力题");
  auto pages = vc->pager()->viewControllers;
  // An edge swipe plays the page sound and stays.
  audio->clear();
  swipe(SwipeDirection::Right);
  EXPECT_EQ(vc->currentPage(), 0);
  EXPECT_EQ(audio->loadedUrls().size(), 1u);
  EXPECT_NE(audio->loadedUrls().at(0).find("ui_page"), std::string::npos);

  swipe(SwipeDirection::Left);
  EXPECT_EQ(vc->currentPage(), 1);  // at once, as the slide starts
  EXPECT_EQ(counter(vc), "1/10");
  EXPECT_DOUBLE_EQ(pages[0]->view()->transform().a, 0.8);
  advance(0.25);
  EXPECT_EQ(counter(vc), "1/10");
  advance(0.5);  // 0.75 s: the titles follow
  EXPECT_EQ(counter(vc), "2/10");
  EXPECT_EQ(title(vc), "2.");
  EXPECT_DOUBLE_EQ(pages[0]->view()->transform().a, 0.8);
  advance(0.25);  // 1.0 s: the old page is back to its size
  EXPECT_DOUBLE_EQ(pages[0]->view()->transform().a, 1.0);
  EXPECT_DOUBLE_EQ(pages[1]->view()->transform().a, 1.0);

  // A second swipe during a slide counts from the page being moved to.
  swipe(SwipeDirection::Left);
  advance(0.3);
  swipe(SwipeDirection::Left);
  finishAnimations();
  EXPECT_EQ(vc->currentPage(), 3);
  EXPECT_EQ(counter(vc), "4/10");
  // A tap during a slide reaches the incoming page's control, judged against its own question.
  swipe(SwipeDirection::Left);
  advance(0.3);
  const auto before = vc->totalQuestions();
  ASSERT_TRUE(driver.tap(UILocator::text("watches")));
  finishAnimations();
  EXPECT_EQ(vc->totalQuestions(), before - 1);
  const auto posts = requestsTo(sent(), "SubmitStudentExaminationQuestion");
  ASSERT_FALSE(posts.empty());
  const auto test = *vc->testTrain();
  const auto& group = test.questionGroupListArray[4];
  EXPECT_EQ(formField(posts.back(), "studentExaminationQuestionId"), group.qusetionListArray[0].studentExaminationQuestionId);
  EXPECT_EQ(formField(posts.back(), "questionSubmitAnswerStr"), group.qusetionListArray[0].questionAnswerListArray[1].questionAnswerId);
}

TEST_F(TrainingScreenTest, ClockCountsHoursMinutesAndSeconds) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  // The first tick came at load; the fixture's settling let one more second pass.
  const long long already = vc->timer;
  struct Case {
    long long at;
    const char* shown;
  };
  for (const Case& c : {Case{59, "00时00分59秒"}, Case{3600, "01时00分00秒"}, Case{3660, "01时01分00秒"}}) {
    advance(static_cast<double>(c.at - (vc->timer - 1)));
    EXPECT_EQ(vc->pager()->timerLabel->text(), c.shown) << c.at;
  }
  EXPECT_GT(vc->timer, already);
}

TEST_F(TrainingScreenTest, SubmitFaultsLeaveThePupilOnTheTest) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const std::size_t depth = stackSize();
  const long long total = vc->totalQuestions();
  auto submit = [&] {
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
    finishAnimations();
  };
  submit();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total) + "题未答"), alert.end());
  EXPECT_NE(std::find(alert.begin(), alert.end(), "还要提交吗"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("取消"));
  finishAnimations();

  // Refused (a token the server does not know): its message, nothing opened, the clock goes on.
  const Value token = defaults("token");
  NSUserDefaults::standardUserDefaults().setObject("not-a-token", "token");
  submit();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(waitForToast("请先登录"));
  EXPECT_EQ(stackSize(), depth);
  const long long t = vc->timer;
  advance(2);
  EXPECT_GT(vc->timer, t);
  NSUserDefaults::standardUserDefaults().setObject(token, "token");

  // Transport failure: "提交失败", the same.
  finishAnimations();
  cutNetwork(true);
  submit();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(waitForToast("提交失败"));
  EXPECT_EQ(stackSize(), depth);
  EXPECT_TRUE(vc->pager()->titleRightButton->isEnabled());
  cutNetwork(false);

  // "确定" pressed, then the submit button again before the reply: one POST, one result.
  finishAnimations();
  const auto submitsBefore = sentTo("/Examination/SubmitStudentExamination").size() -
                             sentTo("/Examination/SubmitStudentExaminationQuestion").size();
  submit();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  EXPECT_FALSE(vc->pager()->titleRightButton->isEnabled());
  driver.tap(UILocator::text("确定"));
  EXPECT_TRUE(driver.alertTexts().empty());
  ASSERT_TRUE(settle([&] { return stackSize() == depth + 1; }));
  finishAnimations();
  const auto submitsAfter = sentTo("/Examination/SubmitStudentExamination").size() -
                            sentTo("/Examination/SubmitStudentExaminationQuestion").size();
  EXPECT_EQ(submitsAfter - submitsBefore, 1u);
  EXPECT_EQ(nav()->topViewController()->className(), "KpZTrainResultViewController");
  EXPECT_EQ(stackSize(), depth + 1);
}

TEST_F(TrainingScreenTest, AnAnswerLostInTransportGoesBeforeTheSubmit) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  cutNetwork(true);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  cutNetwork(false);
  // While the kept answer is on its way the screen shows that it is working.
  server->pause();
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  advance(0.5);
  EXPECT_FALSE(ProgressHUD::allHUDsForView(vc->view()).empty());
  EXPECT_TRUE(driver.isVisible(ProgressHUD::allHUDsForView(vc->view()).at(0)));
  server->resume();
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  EXPECT_TRUE(ProgressHUD::allHUDsForView(vc->view()).empty());
  // The kept answer went out again under its key, before the paper's submit, and the server
  // scored it: every answer request precedes the submit, and all of them are one write.
  std::vector<std::string> order;
  std::set<std::string> answerKeys;
  for (const auto& r : sent()) {
    if (r.url.find("/Examination/SubmitStudentExaminationQuestion") != std::string::npos) {
      if (order.empty() || order.back() != "answer") order.push_back("answer");
      answerKeys.insert(r.idempotencyKey);
    } else if (r.url.find("/Examination/SubmitStudentExamination") != std::string::npos) {
      order.push_back("submit");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"answer", "submit"}));
  EXPECT_EQ(answerKeys.size(), 1u);
  EXPECT_GE(requestsTo(sent(), "/Examination/SubmitStudentExaminationQuestion").size(), 2u);
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  EXPECT_EQ(browse["data"]["apiQuestionGroupList"][0]["apiQuestionList"][1]["IsCorrect"], 1);
}

TEST_F(TrainingScreenTest, TheUnansweredCountTakesEachQuestionOnce) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_EQ(vc->totalQuestions(), total - 1);

  // Resumed: the server counts the stored answer out; answering it again changes nothing.
  nav()->popViewControllerAnimated(false);
  vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  EXPECT_EQ(vc->totalQuestions(), total - 1);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  EXPECT_EQ(vc->totalQuestions(), total - 1);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total - 1) + "题未答"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("取消"));
}

// An answer kept on the device when the app was killed counts as given when the test is opened
// again, before it has gone out.
TEST_F(TrainingScreenTest, AKeptAnswerCountsAsAnsweredAfterARestart) {
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const long long total = vc->totalQuestions();
  cutNetwork(true);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  ASSERT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  vc.reset();
  cutNetwork(false);
  restart();
  ASSERT_TRUE(runUntil([this] { return shell() != nullptr; }, 20));
  auto again = openWeeklyTest();
  ASSERT_TRUE(again->testTrain());
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  EXPECT_EQ(again->totalQuestions(), total - 1);
  // It shows as given, so its question takes no second answer.
  ASSERT_TRUE(reveal("In the park."));
  auto chosen = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text("In the park.")));
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->isSelected());
  EXPECT_FALSE(chosen->superview()->isUserInteractionEnabled());
  EXPECT_EQ(again->totalQuestions(), total - 1);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  const auto alert = driver.alertTexts();
  EXPECT_NE(std::find(alert.begin(), alert.end(), "你还有" + std::to_string(total - 1) + "题未答"), alert.end());
  ASSERT_TRUE(driver.pressAlertButton("取消"));
}

TEST_F(TrainingScreenTest, KeptAnswersGoOutOnlyUnderTheirOwnPupil) {
  // 小明's answer is lost in transport and kept.
  auto vc = openWeeklyTest();
  ASSERT_TRUE(vc->testTrain());
  const std::string keptId = vc->testTrain()->questionGroupListArray[0].qusetionListArray[1].studentExaminationQuestionId;
  cutNetwork(true);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  ASSERT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  cutNetwork(false);
  vc.reset();

  // Distinct writes of the answer to `id`: one sent again by the client keeps its key.
  auto answersSentWith = [&](std::size_t from, const std::string& id) {
    std::set<std::string> keys;
    std::size_t i = 0;
    for (const auto& r : sent()) {
      if (r.url.find("SubmitStudentExaminationQuestion") == std::string::npos) continue;
      if (i++ >= from && formField(r.body, "studentExaminationQuestionId") == id) keys.insert(r.idempotencyKey);
    }
    return keys.size();
  };

  // 小刚 on the same phone: his answers go out, 小明's stay kept and unsent.
  logOut();
  logInAs("学生", "13800000003", "xiaogang");
  const std::size_t before = requestsTo(sent(), "SubmitStudentExaminationQuestion").size();
  auto other = openWeeklyTest();
  ASSERT_TRUE(other->testTrain());
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  ASSERT_TRUE(reveal("In the park."));
  ASSERT_TRUE(driver.tap(UILocator::text("In the park.")));
  ASSERT_TRUE(runUntil([] { return !KpZAnswerSender::shared().isSending(); }));
  const auto posts = requestsTo(sent(), "SubmitStudentExaminationQuestion");
  ASSERT_EQ(posts.size(), before + 1);
  EXPECT_EQ(formField(posts.back(), "studentExaminationQuestionId"),
            other->testTrain()->questionGroupListArray[0].qusetionListArray[1].studentExaminationQuestionId);
  EXPECT_EQ(answersSentWith(0, keptId), 1u) << "only 小明's own failed attempt";
  other.reset();

  // 小明 again, after a restart: the kept answer goes out before the submit, again as the same
  // write (its key is kept for a while), and is scored.
  const auto keptSends = [&] {
    std::size_t n = 0;
    for (const auto& post : requestsTo(sent(), "SubmitStudentExaminationQuestion")) {
      n += formField(post, "studentExaminationQuestionId") == keptId;
    }
    return n;
  };
  const std::size_t keptSendsBefore = keptSends();
  logOut();
  restart();
  logInAsPupil();
  auto again = openWeeklyTest();
  ASSERT_TRUE(again->testTrain());
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 1u);
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  finishAnimations();
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  ASSERT_TRUE(settle([&] { return nav()->topViewController()->className() == "KpZTrainResultViewController"; }));
  EXPECT_GT(keptSends(), keptSendsBefore);
  EXPECT_EQ(answersSentWith(0, keptId), 1u);
  EXPECT_EQ(KpZAnswerSender::shared().pendingCount(), 0u);
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  EXPECT_EQ(browse["data"]["apiQuestionGroupList"][0]["apiQuestionList"][1]["IsCorrect"], 1);
}

TEST_F(TrainingScreenTest, LeavingByTheEntryTag) {
  struct Case {
    const char* where;
    std::size_t depthBelow;  // screens pushed under the training screen
    std::size_t left;
  };
  for (const Case& c : {Case{"suiyixue", 2, 3}, Case{"xitixunlian", 2, 2}, Case{"renwuliebiao", 0, 1}}) {
    nav()->popToRootViewControllerAnimated(false);
    for (std::size_t i = 0; i < c.depthBelow; ++i) nav()->pushViewController(std::make_shared<UIViewController>(), false);
    auto vc = openTraining(Value{{"type", "7"}, {"KnowledgePointCategoryId", "KPC001"}, {"where", c.where}});
    ASSERT_TRUE(vc->testTrain()) << c.where;
    ASSERT_TRUE(driver.tap(UILocator::label("返回")));
    finishAnimations();
    const auto texts = driver.alertTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "确定要退出练习吗?"), texts.end()) << c.where;
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    finishAnimations();
    EXPECT_EQ(stackSize(), c.left) << c.where;
    // The navigation bar comes back for the screen uncovered (the shell hides its own).
    if (c.depthBelow > 0 && std::string(c.where) != "suiyixue") { EXPECT_FALSE(nav()->isNavigationBarHidden()) << c.where; }
  }
}

TEST_F(TrainingScreenTest, PlaylistContinuesAcrossScreensAndOnlyTheTopOnePlays) {
  NSUserDefaults::standardUserDefaults().setObject("1", "switchs");
  KpZTrainingViewController::playlistIndex = 0;
  auto music = [&]() -> std::shared_ptr<RecordingAudioStream> {
    std::shared_ptr<RecordingAudioStream> found;
    for (const auto& s : audio->streams()) {
      for (const auto& a : s->actions()) {
        if (a.find("music2_") != std::string::npos && s->isPlaying()) found = s;
      }
    }
    return found;
  };
  auto track = [&](const std::shared_ptr<RecordingAudioStream>& s) {
    for (const auto& a : s->actions()) {
      if (a.rfind("load ", 0) == 0) return a.substr(a.find_last_of('/') + 1);
    }
    return std::string();
  };
  auto first = openWeeklyTest();
  ASSERT_TRUE(music());
  EXPECT_EQ(track(music()), "music2_1.wav");
  music()->fireEnded();
  NSRunLoop::main().runUntilIdle();
  ASSERT_TRUE(music());
  EXPECT_EQ(track(music()), "music2_2.wav");
  music()->fireEnded();  // wraps to the first
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(track(music()), "music2_1.wav");
  EXPECT_EQ(KpZTrainingViewController::playlistIndex, 0);
  music()->fireEnded();
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(KpZTrainingViewController::playlistIndex, 1);

  // A second screen on top continues from the shared index; the one below is paused, and a
  // resume call plays only the top one.
  auto second = openTraining(Value{{"type", "7"}, {"KnowledgePointCategoryId", "KPC001"}});
  NSNotificationCenter::defaultCenter().postNotificationName("audioplay2");
  NSRunLoop::main().runUntilIdle();
  int playing = 0;
  for (const auto& s : audio->playingStreams()) {
    if (track(s).rfind("music2_", 0) == 0) ++playing;
  }
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(track(music()), "music2_2.wav");
  EXPECT_FALSE(first->pager()->audioPlayer && first->pager()->audioPlayer->isPlaying());

  // With the music switched off nothing starts and nothing is posted when the screen goes.
  nav()->popToRootViewControllerAnimated(false);
  NSUserDefaults::standardUserDefaults().setObject("0", "switchs");
  int posts = 0;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName("audioplay", nullptr,
                                                                             [&](const NSNotification&) { ++posts; });
  audio->clear();
  auto quiet = openWeeklyTest();
  EXPECT_FALSE(music());
  nav()->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(posts, 0);
}

// A choice option too long for one line wraps inside its button, which is made as tall as the
// whole text, on both phone sizes.
TEST_F(TrainingScreenTest, ALongChoiceOptionShowsWholeInItsButton) {
  const std::string option =
      "The boy who lives next door went to the park with his grandmother after school because the weather was warm and dry";
  StudyApi db(*server);
  db.sql("UPDATE exam_options SET content = '" + option + "' WHERE content = 'In the park.'");
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    UIScreen::mainScreen().setSize(size);
    auto vc = openWeeklyTest();
    ASSERT_TRUE(reveal(option));
    auto button = std::dynamic_pointer_cast<UIButton>(driver.find(UILocator::text(option)));
    ASSERT_TRUE(button);
    button->layoutIfNeeded();
    const auto label = button->titleLabel();
    EXPECT_TRUE(showsWholeText(*label)) << label->frame();
    EXPECT_TRUE(CGRectContainsRect(button->bounds(), label->frame())) << label->frame() << button->bounds();
    shot("long-option-" + std::to_string(static_cast<int>(size.width)));
    nav()->popViewControllerAnimated(false);
    finishAnimations();
  }
}
