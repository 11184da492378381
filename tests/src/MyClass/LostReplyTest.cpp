// The class pages after a slow, lost or refused reply: a list shows only its latest reply, a
// write pressed again while on its way is sent once, a create or join without a reply says so
// and its retry goes under the same key, a card or row the server no longer has goes, and an
// answered challenge no longer looks open.
#include <algorithm>
#include <functional>
#include <set>

#include "ClassFixture.h"
#include "MyClass/KpAddClassView.h"
#include "MyClass/KpMemberCell.h"
#include "MyClass/KpMemberPage.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStartWeek.h"
#include "MyClass/KpStudentAddClass.h"
#include "MyClass/KpTaskChoose.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpZChallengeCell.h"
#include "MyClass/KpZMyChallenge.h"
#include "MyClass/KpZSearchClassCell.h"
#include "support/DroppingProxy.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITabBarController.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace {

class LostReplyTest : public ClassTest {
 protected:
  void TearDown() override {
    proxy.reset();
    ClassTest::TearDown();
  }
  // From now on the app talks to the demo server through the proxy.
  void throughProxy() {
    proxy = std::make_unique<DroppingProxy>(server->port());
    proxy->pointAppAtIt();
  }
  // The screen on top goes under a plain screen and comes back.
  void coverAndUncover() {
    auto nav = topScreen()->navigationController();
    ASSERT_TRUE(nav);
    nav->pushViewController(std::make_shared<UIViewController>(), false);
    settle(0.1);
    nav->popViewControllerAnimated(false);
  }
  // The screen asks for `path` twice (each time through `again`); the first reply arrives only
  // after the second was shown.
  void firstReplyLast(const std::string& path, const std::function<void()>& again) {
    proxy->hold(path);
    const auto before = proxy->answered(path);
    again();
    ASSERT_TRUE(runUntil([&] { return proxy->holding(path) == 1; }, 15));
    proxy->forward(path);
    again();
    ASSERT_TRUE(runUntil([&] { return proxy->answered(path) == before + 2; }, 15));
    settle();
    ASSERT_TRUE(proxy->release(path));
    settle(0.5);
  }
  // The names in the member list's rows.
  static std::vector<std::string> memberNames(const std::shared_ptr<KpMemberPage>& page) {
    std::vector<std::string> out;
    auto table = page->tableView.lock();
    for (long i = 0; i < table->numberOfRowsInSection(0); ++i) {
      auto cell = std::dynamic_pointer_cast<KpMemberCell>(table->cellForRowAtIndexPath(NSIndexPath(0, i)));
      out.push_back(cell ? cell->nameLbl->text() : "?");
    }
    return out;
  }
  std::vector<std::string> serverClassIds(const std::string& name) {
    std::vector<std::string> ids;
    const Value reply = api->get("/api/Teacher/ClassList");
    for (const auto& c : reply["data"]) {
      if (stringValue(c["Name"]) == name) ids.push_back(stringValue(c["ClassId"]));
    }
    return ids;
  }

  // The names of the join screen's hits, in order.
  static std::vector<std::string> hitNames(const std::shared_ptr<KpStudentAddClass>& join) {
    std::vector<std::string> out;
    if (!join->tableView) return out;
    for (long i = 0; i < join->tableView->numberOfRowsInSection(0); ++i) {
      auto cell = std::dynamic_pointer_cast<KpZSearchClassCell>(join->tableView->cellForRowAtIndexPath(NSIndexPath(0, i)));
      out.push_back(cell ? cell->classNameLbl->text() : "?");
    }
    return out;
  }
  static std::shared_ptr<UIButton> joinButton(const std::shared_ptr<KpStudentAddClass>& join, const std::string& name) {
    if (!join->tableView) return nullptr;
    for (long i = 0; i < join->tableView->numberOfRowsInSection(0); ++i) {
      auto cell = std::dynamic_pointer_cast<KpZSearchClassCell>(join->tableView->cellForRowAtIndexPath(NSIndexPath(0, i)));
      if (cell && cell->classNameLbl->text() == name) return cell->joinBtn;
    }
    return nullptr;
  }
  std::vector<std::string> pupilClassIds() {
    std::vector<std::string> ids;
    const Value reply = api->get("/api/Student/MyClass");
    for (const auto& c : reply["data"]) ids.push_back(stringValue(c["ClassId"]));
    return ids;
  }

  // Taps the view once nothing lies over it (a toast goes with time).
  bool tapOnceReachable(const std::shared_ptr<UIView>& view) {
    return view && runUntil(
                       [&] {
                         if (driver.tap(view)) return true;
                         advance(0.1);
                         return false;
                       },
                       10);
  }

  // How many writes to `path` the app started: its resends carry the key of their write.
  std::size_t writesSent(const std::string& path) const {
    const auto keys = proxy->headerSent(path, "Idempotency-Key");
    return std::set<std::string>(keys.begin(), keys.end()).size();
  }

  std::unique_ptr<DroppingProxy> proxy;
};

TEST_F(LostReplyTest, APupilsListsShowTheLatestReplyOnce) {
  asPupil();
  throughProxy();
  firstReplyLast("/Student/MyClass", [&] {
    ASSERT_TRUE(driver.tap(UILocator::label("add")));
    ASSERT_TRUE(waitForTop<KpStudentAddClass>());
    topScreen()->navigationController()->popViewControllerAnimated(false);
  });
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班"}));

  ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
  auto tasks = waitForTop<KpTaskPage>();
  ASSERT_TRUE(tasks);
  ASSERT_TRUE(runUntil([&] { return !tasks->pupilTasks.empty(); }, 15));
  settle();
  const auto shown = tasks->pupilTasks.size();
  firstReplyLast("/Student/GetClassTask", [&] { coverAndUncover(); });
  EXPECT_EQ(tasks->pupilTasks.size(), shown);
}

TEST_F(LostReplyTest, TheTeachersClassTasksShowTheLatestReplyOnce) {
  asTeacher();
  throughProxy();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
  auto tasks = waitForTop<KpTaskPage>();
  ASSERT_TRUE(tasks);
  ASSERT_TRUE(runUntil([&] { return !tasks->teacherTasks.empty(); }, 15));
  settle();
  const auto shown = tasks->teacherTasks.size();
  firstReplyLast("/Teacher/ClassTaskList", [&] { coverAndUncover(); });
  EXPECT_EQ(tasks->teacherTasks.size(), shown);
}

// A create that got no reply says so and leaves the form as it was: pressed again, the same
// fields go under the same key. One that never reached the server then makes the class; one whose
// replies were all lost after the server made it is answered with that class: no second class.
TEST_F(LostReplyTest, ACreateWithoutAReplyFailsAndItsRetryMakesOneClass) {
  asTeacher();
  throughProxy();
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"六年级一班", [&] { proxy->refuse("/Teacher/CreateClass"); }},
      {"六年级二班", [&] { proxy->drop("/Teacher/CreateClass"); }},
  };
  std::size_t writes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    ASSERT_TRUE(createClass(c.name));
    EXPECT_TRUE(waitForToast("创建班级请求失败"));
    settle();
    EXPECT_FALSE(topAs<KpStartWeek>());
    auto form = tab()->addClsView.lock();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(form->classNameField->text(), c.name);
    proxy->forward("/Teacher/CreateClass");
    ASSERT_TRUE(press(UILocator::text("确定")));
    auto week = waitForTop<KpStartWeek>();
    ASSERT_TRUE(week);
    EXPECT_EQ(writesSent("/Teacher/CreateClass"), ++writes);
    EXPECT_EQ(serverClassIds(c.name), std::vector<std::string>{week->clssId});
    topScreen()->navigationController()->popViewControllerAnimated(false);
    settle();
  }
}

// A join without a reply says it failed and may be pressed again, under the same key: one that
// never reached the server then joins, one whose replies were all lost is answered with its
// join. A join the server refuses (the pupil is in the class already) shows its message and
// keeps the hit.
TEST_F(LostReplyTest, AJoinWithoutAReplyFailsAndItsRetryJoinsOnce) {
  asPupil();
  throughProxy();
  auto join = openJoin();
  ASSERT_TRUE(join);
  ASSERT_TRUE(searchFor("三年级"));
  ASSERT_TRUE(runUntil([&] { return hitNames(join).size() == 2; }, 15));
  settle();

  auto button = joinButton(join, "三年级二班");
  ASSERT_TRUE(button);
  for (auto spoil : {&DroppingProxy::refuse, &DroppingProxy::drop}) {
    ((*proxy).*spoil)("/Student/StudentJoinClass");
    ASSERT_TRUE(tapOnceReachable(button));
    EXPECT_TRUE(waitForToast("加入班级请求失败"));
    EXPECT_EQ(hitNames(join), (std::vector<std::string>{"三年级一班", "三年级二班"}));
    button = joinButton(join, "三年级二班");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
  }
  EXPECT_EQ(pupilClassIds(), (std::vector<std::string>{"1", "2"}));

  proxy->forward("/Student/StudentJoinClass");
  ASSERT_TRUE(tapOnceReachable(button));
  EXPECT_TRUE(waitForToast("加入班级成功"));
  EXPECT_EQ(hitNames(join), std::vector<std::string>{"三年级一班"});
  EXPECT_EQ(pupilClassIds(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(writesSent("/Student/StudentJoinClass"), 1u);

  ASSERT_TRUE(tapOnceReachable(joinButton(join, "三年级一班")));
  EXPECT_TRUE(waitForToast("你已经加入了该班级"));
  EXPECT_EQ(hitNames(join), std::vector<std::string>{"三年级一班"});
  EXPECT_EQ(writesSent("/Student/StudentJoinClass"), 2u);

  join->doBack();
  ASSERT_TRUE(runUntil([&] { return cardNames() == std::vector<std::string>{"三年级一班", "三年级二班"}; }, 15));
}

// A dissolve whose reply was lost, or that the server refuses for a class it no longer has,
// leaves no card of that class.
TEST_F(LostReplyTest, AFailedOrRefusedDissolveReloadsTheCards) {
  asTeacher();
  throughProxy();
  struct Case {
    const char* card;
    std::function<void()> before;
    const char* says;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"三年级二班", [&] { proxy->drop("/Teacher/DissolutionClass"); }, "请求失败", {"三年级一班"}},
      {"三年级一班",
       [&] {
         proxy->forward("/Teacher/DissolutionClass");
         ASSERT_EQ(api->post("/api/Teacher/DissolutionClass", {{"ClassId", "1"}})["success"], true);
       },
       "没有找到这个班级", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    c.before();
    ASSERT_TRUE(tapCardButton(c.card, "解散班级"));
    ASSERT_TRUE(waitForAlert("确定解散该班级？"));
    ASSERT_TRUE(driver.pressAlertButton("解散"));
    EXPECT_TRUE(waitForToast(c.says));
    ASSERT_TRUE(runUntil([&] { return cardNames() == c.after; }, 15));
  }
}

// A removal whose reply was lost, or that the server refuses because the pupil has left, says so
// and shows the list as the server has it.
TEST_F(LostReplyTest, AFailedOrRefusedRemovalSaysSoAndReloadsTheMembers) {
  asTeacher();
  throughProxy();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级成员"));
  auto page = waitForTop<KpMemberPage>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return memberNames(page).size() == 3; }, 15));
  StudyApi xiaoli(*server);
  ASSERT_TRUE(xiaoli.logIn("13800000004", "xiaoli"));
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* says;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"小刚", [&] { proxy->drop("/Teacher/RemvoeStudent"); }, "请求失败", {"小丽", "小明"}},
      {"小丽",
       [&] {
         proxy->forward("/Teacher/RemvoeStudent");
         ASSERT_EQ(xiaoli.post("/api/Student/DropOutClass", {{"ClassId", "1"}})["success"], true);
       },
       "该学生不在这个班级", {"小明"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    page->tableView.lock()->setEditing(false);
    ASSERT_TRUE(driver.swipe(SwipeDirection::Left, UILocator::text(c.name)));
    ASSERT_TRUE(driver.tap(UILocator::text("移除")));
    ASSERT_TRUE(waitForAlert("你确定要移除吗?"));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(waitForToast(c.says));
    ASSERT_TRUE(runUntil([&] { return memberNames(page) == c.after; }, 15));
  }
}

// Back from answering a received challenge, the list shows it as the server has it now.
TEST_F(LostReplyTest, AnAnsweredChallengeShowsAnsweredOnReturn) {
  asPupil();
  ASSERT_TRUE(tapCardButton("三年级一班", "我的挑战"));
  auto page = waitForTop<KpZMyChallenge>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return page->challengedArry.size() == 2; }, 15));
  settle();
  page->tableView_didSelectRowAtIndexPath(page->tableView2, NSIndexPath(0, 1));
  ASSERT_TRUE(runUntil([&] { return openedSlot("KpZTrainingViewController"); }, 5));
  settle();
  // What answering it leaves on the server.
  api->sql("UPDATE challenges SET challenger_score = 60, state = 2 WHERE id = 4");
  const auto issued = page->dataArray.size();
  topScreen()->navigationController()->popViewControllerAnimated(false);
  ASSERT_TRUE(runUntil([&] { return page->challengedArry.size() == 2 && intValue(page->challengedArry[1].ChallengeState) == 2; }, 15));
  settle();
  EXPECT_EQ(page->dataArray.size(), issued);
  auto row = std::dynamic_pointer_cast<KpZChallengeCell>(page->tableView2->cellForRowAtIndexPath(NSIndexPath(0, 1)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(row->resultImg->image());
  EXPECT_EQ(row->resultImg->image()->name(), KpZMyChallenge::resultImageName(page->challengedArry[1]));
  opened.clear();
  page->tableView_didSelectRowAtIndexPath(page->tableView2, NSIndexPath(0, 1));
  EXPECT_TRUE(waitForToast("该挑战已完成"));
  EXPECT_FALSE(openedSlot("KpZTrainingViewController"));
}

// A create whose reply was lost is sent again with its key: the server answers with the class it
// made, which the screen opens, and no second class is made.
TEST_F(LostReplyTest, ACreateWhoseReplyWasLostShowsItsClassOnce) {
  asTeacher();
  throughProxy();
  proxy->dropOnce("/Teacher/CreateClass");
  ASSERT_TRUE(createClass("六年级五班"));
  auto week = waitForTop<KpStartWeek>(20);
  ASSERT_TRUE(week);
  const auto keys = proxy->headerSent("/Teacher/CreateClass", "Idempotency-Key");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], keys[1]);
  EXPECT_EQ(keys[0].size(), 32u);
  EXPECT_EQ(serverClassIds("六年级五班"), std::vector<std::string>{week->clssId});
}

// A create whose every try failed while the teacher's other device made a class of that name: the
// screen says the create failed and never opens that class as its own; pressed again, it makes
// its class and opens it.
TEST_F(LostReplyTest, AFailedCreateNeverTakesAClassOfItsNameForItsOwn) {
  asTeacher();
  throughProxy();
  // The other device (the test's own client of the same teacher).
  const Value made = api->post("/api/Teacher/CreateClass",
                                      {{"Name", "六年级一班"}, {"TeacherName", "laoshi"}, {"TeacherMobile", "13900000001"}});
  ASSERT_EQ(made["success"], true);
  const std::string others = stringValue(made["data"]);
  proxy->refuse("/Teacher/CreateClass");
  ASSERT_TRUE(createClass("六年级一班"));
  EXPECT_TRUE(waitForToast("创建班级请求失败"));
  settle(1);
  EXPECT_FALSE(topAs<KpStartWeek>());
  EXPECT_FALSE(driver.hasText("班级创建成功"));
  EXPECT_EQ(serverClassIds("六年级一班"), std::vector<std::string>{others});

  proxy->forward("/Teacher/CreateClass");
  ASSERT_TRUE(press(UILocator::text("确定")));
  auto week = waitForTop<KpStartWeek>();
  ASSERT_TRUE(week);
  EXPECT_NE(week->clssId, others);
  EXPECT_EQ(serverClassIds("六年级一班"), (std::vector<std::string>{others, week->clssId}));
}

// "确定" pressed again while the first save of the ticked tasks is on its way sends nothing more:
// the class gets them once and no refusal of a task it has shows.
TEST_F(LostReplyTest, TheChooserSavesOnceWhilePressedAgain) {
  asTeacher();
  throughProxy();
  auto chooser = openChooser("1", "101");
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return markedTasks(chooser).size() == 2; }, 15));
  proxy->hold("/Teacher/SaveClassTask");
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单元习题")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(runUntil([&] { return proxy->holding("/Teacher/SaveClassTask") == 1; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  settle(1);
  proxy->forward("/Teacher/SaveClassTask");
  while (proxy->release("/Teacher/SaveClassTask")) {
  }
  settle(1);
  EXPECT_FALSE(toastShows("该任务已存在"));
  EXPECT_EQ(writesSent("/Teacher/SaveClassTask"), 1u);
  EXPECT_EQ(api->get("/api/Teacher/ClassTaskList", {{"ClassId", "1"}})["data"].size(), 3u);
}

// A save of tasks whose every reply was lost: the chooser marks the tasks the class has now, so
// the teacher sees them there and cannot send them again; the class has each once.
TEST_F(LostReplyTest, TheChooserMarksTheTasksOfASaveWhoseReplyWasLost) {
  asTeacher();
  throughProxy();
  auto chooser = openChooser("1", "101");
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(runUntil([&] { return markedTasks(chooser) == std::vector<std::string>{"第1周 单词与句型", "第1周 知识点"}; }, 15));
  proxy->drop("/Teacher/SaveClassTask");
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单元习题")));
  ASSERT_TRUE(driver.tap(UILocator::text("确定")));
  ASSERT_TRUE(runUntil([&] { return markedTasks(chooser).size() == 3; }, 25));
  EXPECT_EQ(topAs<KpTaskChoose>(), chooser);
  EXPECT_EQ(writesSent("/Teacher/SaveClassTask"), 1u);
  EXPECT_EQ(api->get("/api/Teacher/ClassTaskList", {{"ClassId", "1"}})["data"].size(), 3u);
}

// Only the reply of the latest search is shown: an earlier, slower one that comes later is not.
TEST_F(LostReplyTest, ALateSearchReplyDoesNotReplaceTheLatest) {
  asPupil();
  throughProxy();
  auto join = openJoin();
  ASSERT_TRUE(join);
  proxy->hold("/Student/ClassSearch");
  ASSERT_TRUE(searchFor("三年级"));
  ASSERT_TRUE(runUntil([&] { return proxy->holding("/Student/ClassSearch") == 1; }, 15));
  proxy->forward("/Student/ClassSearch");
  ASSERT_TRUE(searchFor("二班"));
  ASSERT_TRUE(runUntil([&] { return hitNames(join) == std::vector<std::string>{"三年级二班"}; }, 15));
  ASSERT_TRUE(proxy->release("/Student/ClassSearch"));
  ASSERT_TRUE(runUntil([&] { return proxy->answered("/Student/ClassSearch") == 2; }, 15));
  settle(0.5);
  EXPECT_EQ(hitNames(join), std::vector<std::string>{"三年级二班"});
}

// A dissolve pressed again while the first is on its way is not sent twice: the card goes once,
// with no refusal of a class no longer there.
TEST_F(LostReplyTest, ADissolvePressedTwiceIsSentOnce) {
  asTeacher();
  throughProxy();
  proxy->hold("/Teacher/DissolutionClass");
  for (int press = 0; press < 2; ++press) {
    ASSERT_TRUE(tapCardButton("三年级二班", "解散班级"));
    ASSERT_TRUE(waitForAlert("确定解散该班级？"));
    ASSERT_TRUE(driver.pressAlertButton("解散"));
    if (press == 0) {
      ASSERT_TRUE(runUntil([&] { return proxy->holding("/Teacher/DissolutionClass") == 1; }, 15));
    }
    settle(0.5);
  }
  proxy->forward("/Teacher/DissolutionClass");
  while (proxy->release("/Teacher/DissolutionClass")) {
  }
  EXPECT_TRUE(waitForToast("班级已解散"));
  settle();
  EXPECT_EQ(writesSent("/Teacher/DissolutionClass"), 1u);
  EXPECT_EQ(cardNames(), std::vector<std::string>{"三年级一班"});
}

// A teacher who went back from the start week of a new class finds the way there again: the
// class's task button leads to it while the class has no textbook; a class with one opens its
// tasks as before.
TEST_F(LostReplyTest, AClassWithoutATextbookLeadsToItsStartWeek) {
  asTeacher();
  ASSERT_TRUE(createClass("六年级六班"));
  auto week = waitForTop<KpStartWeek>();
  ASSERT_TRUE(week);
  const std::string made = week->clssId;
  topScreen()->navigationController()->popViewControllerAnimated(false);
  ASSERT_TRUE(runUntil([&] { return cardNames().size() == 3; }, 15));
  settle();
  ASSERT_TRUE(tapCardButton("六年级六班", "班级任务"));
  week = waitForTop<KpStartWeek>();
  ASSERT_TRUE(week);
  EXPECT_EQ(week->clssId, made);
  topScreen()->navigationController()->popViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
  EXPECT_TRUE(waitForTop<KpTaskPage>());
}

// The only pupil left the class on her own device: her removal is refused, and the reload the
// refusal asks for is refused too ("该班级没有成员"). No row stays that a second 移除 would be
// refused for again.
TEST_F(LostReplyTest, ARefusedReloadEmptiesTheMemberList) {
  asTeacher();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级成员"));
  auto page = waitForTop<KpMemberPage>();
  ASSERT_TRUE(page);
  ASSERT_TRUE(runUntil([&] { return memberNames(page).size() == 3; }, 15));
  settle();
  api->sql("DELETE FROM class_members WHERE class_id = 1");
  ASSERT_TRUE(driver.swipe(SwipeDirection::Left, UILocator::text("小明")));
  ASSERT_TRUE(driver.tap(UILocator::text("移除")));
  ASSERT_TRUE(waitForAlert("你确定要移除吗?"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  EXPECT_TRUE(waitForToast("该学生不在这个班级"));
  EXPECT_TRUE(waitForToast("该班级没有成员"));
  ASSERT_TRUE(runUntil([&] { return countSentTo("/Teacher/ClassStudentList") == 2; }, 15));
  settle();
  EXPECT_EQ(memberNames(page), std::vector<std::string>{});
  EXPECT_FALSE(driver.hasText("小明"));
}

// 我的挑战 reloaded without any answer, then after the pupil left the class (refused "你不在这个
// 班级"): both lists go each time, with the reason, and no received challenge is left to open.
TEST_F(LostReplyTest, ARefusedOrFailedReloadEmptiesBothChallengeLists) {
  asPupil();
  throughProxy();
  ASSERT_TRUE(tapCardButton("三年级一班", "我的挑战"));
  auto page = waitForTop<KpZMyChallenge>();
  ASSERT_TRUE(page);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"no answer", [&] { proxy->refuse("/Student/GetChallenge"); }, "网络连接失败，请稍后重试"},
      {"left the class",
       [&] {
         proxy->forward("/Student/GetChallenge");
         api->sql("DELETE FROM class_members WHERE class_id = 1 AND user_id = 1001");
       },
       "你不在这个班级"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(runUntil([&] { return !page->dataArray.empty() && page->challengedArry.size() == 2; }, 15));
    settle();
    c.spoil();
    coverAndUncover();
    EXPECT_TRUE(waitForToast(c.says));
    ASSERT_TRUE(runUntil([&] { return page->dataArray.empty() && page->challengedArry.empty(); }, 15));
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->tableView2->numberOfRowsInSection(0), 0);
    // The lists as the server has them again, for the next case.
    proxy->forward("/Student/GetChallenge");
    coverAndUncover();
  }
}

// The pupil's class tasks reloaded without an answer: the page says so instead of looking like a
// class without tasks.
TEST_F(LostReplyTest, AFailedReloadOfTheClassTasksSaysSo) {
  asPupil();
  throughProxy();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
  auto tasks = waitForTop<KpTaskPage>();
  ASSERT_TRUE(tasks);
  ASSERT_TRUE(runUntil([&] { return !tasks->pupilTasks.empty(); }, 15));
  settle();
  proxy->refuse("/Student/GetClassTask");
  coverAndUncover();
  EXPECT_TRUE(waitForToast("网络连接失败，请稍后重试"));
  EXPECT_TRUE(tasks->pupilTasks.empty());
  EXPECT_EQ(tasks->collectionView.lock()->numberOfItemsInSection(0), 0);
}

// After the hits of "班" were scrolled to their end, the one hit of a new search shows at the
// top of the table, whole.
TEST_F(LostReplyTest, ANewSearchShowsItsHitsFromTheTop) {
  for (int i = 1; i <= 6; ++i) {
    api->sql("INSERT INTO classes (no, name, teacher_id, created_at) VALUES ('50000" + std::to_string(i) + "', '" +
             (i == 6 ? std::string("断网班") : "五年级" + std::to_string(i) + "班") + "', 2002, 0)");
  }
  asPupil();
  auto join = openJoin();
  ASSERT_TRUE(join);
  ASSERT_TRUE(searchFor("班"));
  ASSERT_TRUE(runUntil([&] { return hitNames(join).size() == 9; }, 15));
  settle();
  auto table = join->tableView;
  table->setContentOffset(table->maximumContentOffset());
  settle();
  ASSERT_TRUE(searchFor("断网班"));
  ASSERT_TRUE(runUntil([&] { return hitNames(join) == std::vector<std::string>{"断网班"}; }, 15));
  settle();
  EXPECT_EQ(table->contentOffset().y, table->minimumContentOffset().y);
  const CGRect row = table->rectForRowAtIndexPath(NSIndexPath(0, 0));
  EXPECT_GE(row.origin.y, table->bounds().origin.y);
  EXPECT_LE(CGRectGetMaxY(row), CGRectGetMaxY(table->bounds()));
}

// A create whose reply comes after the teacher went to another tab makes its class, and opens
// nothing over the tab the teacher left; the class's card leads to its start week.
TEST_F(LostReplyTest, ALateCreateReplyOpensNothingOnceTheTabWasLeft) {
  asTeacher();
  throughProxy();
  proxy->hold("/Teacher/CreateClass");
  ASSERT_TRUE(createClass("六年级七班"));
  ASSERT_TRUE(runUntil([&] { return proxy->holding("/Teacher/CreateClass") == 1; }, 15));
  auto tabs = tab()->tabBarController();
  ASSERT_TRUE(tabs);
  const int classTab = tabs->selectedIndex();
  tabs->setSelectedIndex(classTab == 0 ? 1 : 0);
  settle();
  ASSERT_TRUE(proxy->release("/Teacher/CreateClass"));
  ASSERT_TRUE(runUntil([&] { return serverClassIds("六年级七班").size() == 1; }, 15));
  settle(0.5);
  auto nav = tab()->navigationController();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  tabs->setSelectedIndex(classTab);
  ASSERT_TRUE(runUntil([&] { return cardNames().size() == 3; }, 15));
  settle();
  EXPECT_FALSE(topAs<KpStartWeek>());
}

// The plan of the first textbook choice comes after the teacher chose another mode: the weeks
// shown stay those of the mode chosen last.
TEST_F(LostReplyTest, TheStartWeekShowsThePlanOfTheLatestMode) {
  asTeacher();
  throughProxy();
  auto week = pushStartWeek("2");
  ASSERT_TRUE(week);
  const std::string path = "/Teacher/WeekTeachingPlanList";
  proxy->hold(path);
  week->sendJiaoCaiName("人教版PEP英语四年级上册", "4");
  ASSERT_TRUE(runUntil([&] { return proxy->holding(path) == 1; }, 15));
  proxy->forward(path);
  week->sendModleIndex("2");
  ASSERT_TRUE(runUntil([&] { return week->_listkArry.size() == 3; }, 15));
  settle();
  const auto shown = week->_listkArry;
  EXPECT_EQ(KpStartWeek::taskLines(shown[1]), "");
  ASSERT_TRUE(proxy->release(path));
  settle(0.5);
  EXPECT_EQ(week->_listkArry, shown);
  EXPECT_EQ(week->lbl2->text(), "慢跑模式");
}

}  // namespace
