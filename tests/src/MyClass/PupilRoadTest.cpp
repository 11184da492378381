// The pupil's road: finding and joining a class (typed or scanned), leaving one, and opening a
// class task in the task-item player.
#include "ClassFixture.h"
#include "Lib/QrCode/QrCodeScanViewController.h"
#include "MyClass/KpMyClassPage.h"
#include "MyClass/KpStudentAddClass.h"
#include "MyClass/KpStudentClassCell.h"
#include "MyClass/KpTaskPage.h"
#include "MyClass/KpZMemberViewController.h"
#include "MyClass/KpZMyChallenge.h"
#include "capture/AVCaptureDevice.h"
#include "foundation/NSFileManager.h"
#include "foundation/Settings.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"

namespace {

// Adds to the class fixture a search that also waits for the app's request, so each search result
// is checked only after its reply.
class PupilRoadTest : public ClassTest {
 protected:
  // Counts the ClassSearch requests first, so it succeeds only once exactly one more has gone out;
  // a key the app refuses to send makes it fail after the wait.
  bool search(const std::string& key) {
    const auto before = countSentTo("/Student/ClassSearch");
    return searchFor(key) && waitForRequests("/Student/ClassSearch", before + 1);
  }
};

TEST_F(PupilRoadTest, SearchByNumberNameAndMobileThenJoin) {
  asPupil();
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班"}));
  auto join = openJoin();
  ASSERT_TRUE(join);
  EXPECT_EQ(join->title(), "加入班级");

  // Nothing typed: a toast and no request.
  ASSERT_TRUE(driver.tap(UILocator::label("searchClass")));
  EXPECT_TRUE(waitForToast("输入搜索的班级名称"));
  EXPECT_EQ(countSentTo("/Student/ClassSearch"), 0u);
  // With no search sent, the join screen has not made its table yet.
  EXPECT_FALSE(join->tableView);

  struct Case {
    const char* key;
    long hits;
  };
  // Each key goes to the server as typed, so "%" finds nothing rather than every class.
  for (const Case& c : {Case{"402113", 1}, Case{"%", 0}, Case{"三年级", 2}, Case{"13900000002", 1}}) {
    ASSERT_TRUE(search(c.key)) << c.key;
    EXPECT_EQ(fieldsSentTo("/Student/ClassSearch").back().at("ClassKey"), c.key);
    // Any search, even one with no hits, leaves a table on the join screen.
    ASSERT_TRUE(join->tableView) << c.key;
    EXPECT_EQ(join->tableView->numberOfRowsInSection(0), c.hits) << c.key;
  }
  // The last search, by teacher mobile, leaves one hit, shown with its teacher's name.
  EXPECT_TRUE(driver.hasText("四年级三班"));
  EXPECT_TRUE(driver.hasText("张老师"));

  // A join lost in transport says so and lets the pupil try again.
  std::shared_ptr<UIButton> joinButton;
  // Walks up from the "加入" label to the button that holds it, so the button's enabled state can be
  // read after the failure.
  for (auto v = driver.find(UILocator::text("加入")); v && !joinButton; v = v->superview()) {
    joinButton = std::dynamic_pointer_cast<UIButton>(v);
  }
  ASSERT_TRUE(joinButton);
  // Pointing the app at this host and port makes the join fail in transport, as the failure toast
  // below expects.
  Settings::shared().set("api.host", std::string("127.0.0.1:9"));
  ASSERT_TRUE(driver.tap(UILocator::text("加入")));
  EXPECT_TRUE(waitForToast("加入班级请求失败"));
  EXPECT_TRUE(joinButton->isEnabled());
  Settings::shared().set("api.host", server->hostPort());
  // Lets the failure toast's time pass; while it lies over the window, the next tap would not
  // reach the button.
  advance(2);

  ASSERT_TRUE(driver.tap(UILocator::text("加入")));
  EXPECT_TRUE(waitForToast("加入班级成功"));
  EXPECT_EQ(fieldsSentTo("/Student/StudentJoinClass").back().at("ClassId"), "3");
  // The class just joined leaves the hits, so the table is empty.
  EXPECT_EQ(join->tableView->numberOfRowsInSection(0), 0);

  // An empty search takes the table away; the next one makes it anew.
  ASSERT_TRUE(driver.fill(UILocator::placeholder("搜索班级名称/教师手机号加入班级"), ""));
  ASSERT_TRUE(driver.tap(UILocator::label("searchClass")));
  EXPECT_TRUE(waitForToast("输入搜索的班级名称"));
  // An empty search resets the hit count to zero and takes the table out of the view tree.
  EXPECT_EQ(join->count, 0);
  EXPECT_FALSE(join->tableView->superview());

  join->doBack();
  // The second MyClass request is the reload when the pupil comes back to the tab; the first was
  // sent when the tab opened.
  ASSERT_TRUE(waitForRequests("/Student/MyClass", 2));
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班", "四年级三班"}));
}

TEST_F(PupilRoadTest, TheScannedClassCodeOnlyFillsTheField) {
  AVCaptureDevice::resetStandIn();
  // This pupil is in no class, so the tab has no cards.
  asPupil("13800000002", "xiaohong");
  EXPECT_TRUE(cardNames().empty());
  auto join = openJoin();
  ASSERT_TRUE(join);
  auto png = api->raw("/media/classqr/3.png");
  ASSERT_TRUE(png && png->status == 200);
  const std::string path = dataDir->file("class-3.png");
  NSFileManager::defaultManager().createFileAtPath(path, png->body);
  ASSERT_TRUE(driver.tap(UILocator::label("searchQRCode")));
  // The scanner may show as presented by the app or over the join screen.
  ASSERT_TRUE(runUntil([&] { return presented() != nullptr || join->presentedViewController() != nullptr; }, 5));
  settle();
  AVCaptureDevice::queueFrameFromFile(path);
  ASSERT_TRUE(runUntil([&] { return join->searchTxt->text() == "402113"; }, 15));
  settle();
  // The scan only fills the field; no search goes out until the pupil taps search.
  EXPECT_EQ(countSentTo("/Student/ClassSearch"), 0u);
  ASSERT_TRUE(driver.tap(UILocator::label("searchClass")));
  ASSERT_TRUE(waitForRequests("/Student/ClassSearch", 1));
  EXPECT_TRUE(driver.hasText("四年级三班"));
  AVCaptureDevice::resetStandIn();
}

TEST_F(PupilRoadTest, LeavingAsksFirstAndTheKeyIsWrittenBeforeTheAnswer) {
  asPupil();
  ASSERT_TRUE(tapCardButton("三年级一班", "退出班级"));
  // The class id is stored in the defaults when the leave button is tapped, before the alert is
  // answered.
  EXPECT_EQ(defaults("ClassId"), "1");
  ASSERT_TRUE(waitForAlert("确定退出该班级？"));
  // "再想想" dismisses the alert without sending anything, and the card stays.
  ASSERT_TRUE(driver.pressAlertButton("再想想"));
  settle();
  EXPECT_EQ(countSentTo("/Student/DropOutClass"), 0u);
  EXPECT_EQ(cardNames(), (std::vector<std::string>{"三年级一班"}));
  ASSERT_TRUE(tapCardButton("三年级一班", "退出班级"));
  ASSERT_TRUE(waitForAlert("确定退出该班级？"));
  ASSERT_TRUE(driver.pressAlertButton("退出"));
  EXPECT_TRUE(waitForToast("已退出班级"));
  EXPECT_EQ(fieldsSentTo("/Student/DropOutClass").back().at("ClassId"), "1");
  EXPECT_TRUE(cardNames().empty());
}

TEST_F(PupilRoadTest, AClassTaskOpensInTheTaskItemPlayer) {
  asPupil();
  ASSERT_TRUE(tapCardButton("三年级一班", "班级任务"));
  auto page = waitForTop<KpTaskPage>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->isHidden, "123");
  // The pupil's task page shows no add button.
  EXPECT_FALSE(driver.find(UILocator::label("addBtn")));
  ASSERT_TRUE(waitFor("第1周 单词与句型"));
  EXPECT_EQ(fieldsSentTo("/Student/GetClassTask").back().at("ClassId"), "1");
  ASSERT_TRUE(driver.tap(UILocator::text("第1周 单词与句型")));
  Value args;
  // The task-item player is only recorded, so the test checks the arguments it was opened with.
  ASSERT_TRUE(runUntil([&] { return openedSlot("KpTaskItemController", &args); }, 5));
  EXPECT_EQ(args, (Value{{"teachingTaskId", "1111"}, {"bType", "1"}, {"isNull", "12"}, {"ClassTextBookIdOrMyTextBookId", "1"}}));
}

// A class name as long as the server takes shows whole on the pupil's card and above the
// classmates, on both phone sizes: on a second line, then smaller.
class LongClassNameTest : public ClassTest, public ::testing::WithParamInterface<CGSize> {
 protected:
  // The screen size is set before the base setup, so the app lays out at that size from the start.
  void SetUp() override {
    UIScreen::mainScreen().setSize(GetParam());
    ClassTest::SetUp();
  }
};

TEST_P(LongClassNameTest, ShowsWholeOnTheCardAndAboveTheClassmates) {
  const std::string name = "三年级一班英语拓展阅读兴趣小组春季学期周三下午第二课堂活动班";  // 30 characters
  // The class is renamed on the server before login, so the tab's first load already carries the
  // long name.
  api->sql("UPDATE classes SET name = '" + name + "' WHERE id = 1");
  asPupil();
  auto card = std::dynamic_pointer_cast<KpStudentClassCell>(middleCard(0));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->classNameLbl->text(), name);
  EXPECT_TRUE(showsWholeText(*card->classNameLbl));
  // Shrinking the name to fit must stop at 11 points.
  EXPECT_GE(card->classNameLbl->font()->pointSize(), 11);
  shot("class-card-" + std::to_string(static_cast<int>(GetParam().width)));

  ASSERT_TRUE(tapCardButton(name, "我的同学"));
  ASSERT_TRUE(waitForTop<KpZMemberViewController>());
  auto title = std::dynamic_pointer_cast<UILabel>(driver.find(UILocator::text(name)));
  ASSERT_TRUE(title);
  EXPECT_TRUE(showsWholeText(*title));
  EXPECT_GE(title->font()->pointSize(), 11);
  // The title's visible width equals its own width, so the navigation bar cuts none of it.
  EXPECT_EQ(driver.visibleRect(title).size.width, title->width());
  shot("classmates-" + std::to_string(static_cast<int>(GetParam().width)));

  // The name leaves the bar with its screen: the challenges' bar does not show it.
  tab()->navigationController()->popToRootViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(tapCardButton(name, "我的挑战"));
  ASSERT_TRUE(waitForTop<KpZMyChallenge>());
  EXPECT_FALSE(driver.find(UILocator::text(name)));
}

// Each test is named by the screen width, 320 or 375.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, LongClassNameTest, ::testing::Values(CGSize{320, 480}, CGSize{375, 667}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

}  // namespace
