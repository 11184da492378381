// Free study through the driver: the shelf's region, a cover into its units, an open unit into
// its modules and the player, a locked unit unlocked with energy, and the class road into the
// task chooser.
#include <gtest/gtest.h>

#include <algorithm>

#include "StudyFixture.h"
#include "support/DroppingProxy.h"
#include "support/KpScreenSlots.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZKnowledgeModuleList.h"
#include "study/Kp_PlanStudyController.h"
#include "study/Kp_PleasesStudyContoller.h"
#include "uikit/UIButton.h"
#include "study/Kp_ThereController.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"

namespace {

// Each test starts logged in with the plan loaded. An ASSERT inside logIn or waitForPlan only
// returns from that helper, so SetUp checks HasFatalFailure after each step and stops; without it,
// waitForPlan would run on a failed login.
class FreeStudyTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    logIn();
    if (HasFatalFailure()) return;
    waitForPlan();
    if (HasFatalFailure()) return;
  }

  // Selects tab 2 and waits up to 15 for its book list to fill, then settles. If that tab is not a
  // Kp_PleasesStudyContoller, the cast yields null, the wait times out because the lambda needs a
  // non-null shelf, and null is returned for the caller's ASSERT to report.
  std::shared_ptr<Kp_PleasesStudyContoller> openShelf() {
    shell()->mainVC->setSelectedIndex(2);
    auto shelf = std::dynamic_pointer_cast<Kp_PleasesStudyContoller>(shell()->mainVC->viewControllers().at(2));
    if (shelf) shelf->view();
    runUntil([&] { return shelf && !shelf->bookArray.empty(); }, 15);
    settle();
    return shelf;
  }
  // Polls up to 15 for a T on top, settles, then asks again, so the pointer returned is the one on
  // top after settling. It is null on timeout.
  template <class T>
  std::shared_ptr<T> waitForTop() {
    runUntil([this] { return topAs<T>() != nullptr; }, 15);
    settle();
    return topAs<T>();
  }
  // Taps the unit whose name is shown, on its carousel page.
  void tapUnit(const std::shared_ptr<Kp_ThereController>& units, int index) {
    // The carousel is scrolled to `index` without animation first, so the unit's name label is on
    // screen when it is tapped by label. unitArray.at throws if `index` is past the loaded units.
    auto carousel = std::dynamic_pointer_cast<PagedFlowView>(driver.find(UILocator::className("PagedFlowView")));
    ASSERT_TRUE(carousel);
    carousel->scrollToPage(index, false);
    settle(0.1);
    ASSERT_TRUE(driver.tap(UILocator::label(stringValue(units->unitArray.at(index).unitName))));
  }
};

// Each case writes or removes the two region keys, posts "adressNetwork", waits for one more
// GetTextBookListByRegion request, and then checks the RegionId sent, the button title and the
// number of covers.
TEST_F(FreeStudyTest, ShelfFollowsTheChosenRegion) {
  auto shelf = openShelf();
  ASSERT_TRUE(shelf);
  struct Case {
    Value regionCode;
    Value adressName;
    const char* sent;
    const char* title;
    std::size_t covers;
  };
  // The first load used the user record's region.
  EXPECT_EQ(fieldsSentTo("/TextBook/GetTextBookListByRegion").back().at("RegionId"), "110108");
  EXPECT_EQ(shelf->right->titleForState(UIControlStateNormal), "海淀区");
  // The cases run in order, and the title is carried from one case to the next: the second and
  // third cases expect 苏州市 only because the first case set it. The empty string in the second case
  // and the removed keys in the third both fall back to 110108.
  const Case cases[] = {
      {"320500", "苏州市", "320500", "苏州市", 3},
      // 北京市 offers textbooks 1, 2 and 4.
      {"", "江苏省", "110108", "苏州市", 3},  // empty: the user record's code, title kept
      {nullptr, nullptr, "110108", "苏州市", 3},
      {"110000", "北京市", "110000", "北京市", 3},
  };
  for (const auto& c : cases) {
    auto& d = NSUserDefaults::standardUserDefaults();
    // A null Value removes the key instead of storing it, so the third case tests absent keys,
    // unlike the empty string stored in the second case.
    c.regionCode.is_null() ? d.removeObjectForKey("regionCode") : d.setObject(c.regionCode, "regionCode");
    c.adressName.is_null() ? d.removeObjectForKey("adressName") : d.setObject(c.adressName, "adressName");
    // Counting before the post makes the wait below need a new request, not the one already sent
    // by the first load.
    const std::size_t before = countSentTo("/TextBook/GetTextBookListByRegion");
    NSNotificationCenter::defaultCenter().postNotificationName("adressNetwork");
    ASSERT_TRUE(waitForRequests("/TextBook/GetTextBookListByRegion", before + 1));
    ASSERT_TRUE(runUntil([&] { return shelf->bookArray.size() == c.covers; }, 10)) << c.sent;
    EXPECT_EQ(fieldsSentTo("/TextBook/GetTextBookListByRegion").back().at("RegionId"), c.sent);
    EXPECT_EQ(shelf->right->titleForState(UIControlStateNormal), c.title) << c.sent;
    // After every reload there is still exactly one carousel, not one more for each load.
    EXPECT_EQ(driver.findAll(UILocator::className("PagedFlowView")).size(), 1u);
  }
}

// The open unit 0 (id 101) goes through doFreiarbeit into its modules, and tapping 词汇 opens the
// task item screen. Then the locked unit 2 (id 103) is first cancelled and then unlocked with
// energy.
TEST_F(FreeStudyTest, OpenUnitToModulesToPlayerAndLockedUnitUnlocked) {
  openShelf();
  ASSERT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
  auto units = waitForTop<Kp_ThereController>();
  ASSERT_TRUE(units);
  EXPECT_EQ(units->bookID, "1");
  EXPECT_EQ(units->where, "suiyixue");
  ASSERT_TRUE(runUntil([&] { return units->unitArray.size() == 3; }, 15));
  settle();
  EXPECT_EQ(units->navigationItem()->title, "单元选择");

  tapUnit(units, 0);
  auto modules = waitForTop<KpZKnowledgeModuleList>();
  ASSERT_TRUE(modules);
  EXPECT_EQ(fieldsSentTo("/Freiarbeit/doFreiarbeit").back().at("TextBookUnitId"), "101");
  EXPECT_EQ(modules->unitId, "101");
  EXPECT_EQ(modules->where, "suiyixue");
  ASSERT_TRUE(runUntil([&] { return modules->KnowledgeArry.size() == 8; }, 15));
  settle();
  EXPECT_TRUE(driver.hasText("单词拼背"));
  // The first row starts below the navigation bar, not under it.
  auto firstRow = modules->tableView->cellForRowAtIndexPath(NSIndexPath(0, 0));
  ASSERT_TRUE(firstRow);
  EXPECT_DOUBLE_EQ(driver.visibleRect(firstRow).origin.y, 40 + 64);
  ASSERT_TRUE(driver.tap(UILocator::text("词汇")));
  settle(0.1);
  // `opened` records the screens the app asked to open. Exactly one entry means the tap on 词汇
  // opened nothing else.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpTaskItemController");
  EXPECT_EQ(opened[0].args["bType"], "3");
  EXPECT_EQ(opened[0].args["textBookUnitId"], "101");
  EXPECT_EQ(opened[0].args["where"], "suiyixue");
  EXPECT_EQ(opened[0].args["knowledgeModule"], 2);
  EXPECT_EQ(opened[0].args["iSSuiYiXue"], true);
  EXPECT_EQ(opened[0].args["dataSource"], modules->KnowledgeArry);

  auto nav = units->navigationController();
  // Pops back to the units screen without animation so that the next tapUnit finds the carousel on
  // screen.
  nav->popToViewController(units, false);
  settle();
  tapUnit(units, 2);
  ASSERT_TRUE(waitForAlert("解锁本单元需要消耗2个能量块"));
  ASSERT_TRUE(driver.pressAlertButton("取消"));
  settle();
  // Cancelling the energy prompt sends no unlock request.
  EXPECT_EQ(countSentTo("/Freiarbeit/FreiarbeitUnLock"), 0u);
  tapUnit(units, 2);
  ASSERT_TRUE(waitForAlert("解锁本单元需要消耗2个能量块"));
  // Taken before confirming, so the wait below needs an energy request made after the unlock.
  const std::size_t energyBefore = countSentTo("/User/GetPowerQuantity");
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  auto unlocked = waitForTop<KpZKnowledgeModuleList>();
  ASSERT_TRUE(unlocked);
  EXPECT_EQ(fieldsSentTo("/Freiarbeit/FreiarbeitUnLock").back().at("TextBookUnitId"), "103");
  EXPECT_EQ(unlocked->unitId, "103");
  // The module list reached by unlocking gets an empty `where`, unlike the "suiyixue" of the unit
  // that was already open.
  EXPECT_EQ(unlocked->where, "");
  EXPECT_TRUE(waitForRequests("/User/GetPowerQuantity", energyBefore + 1));
  EXPECT_EQ(api->energy(), 3);
  ASSERT_TRUE(runUntil([&] { return unlocked->KnowledgeArry.size() == 8; }, 15));
}

// A unit tapped again while its unlock is on its way (a slow reply) starts nothing more: its
// modules are pushed once.
TEST_F(FreeStudyTest, AUnitTappedAgainWhileItsUnlockIsOnItsWayOpensOnce) {
  // The proxy must stand between the app and the server before anything is loaded, so that the
  // unlock request passes through it and can be held.
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  openShelf();
  ASSERT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
  auto units = waitForTop<Kp_ThereController>();
  ASSERT_TRUE(units);
  ASSERT_TRUE(runUntil([&] { return units->unitArray.size() == 3; }, 15));
  settle();
  const std::string unlock = "/Freiarbeit/FreiarbeitUnLock";
  // The unlock is held before it is confirmed, so its reply stays pending while the second tap is
  // made.
  proxy.hold(unlock);
  tapUnit(units, 2);
  ASSERT_TRUE(waitForAlert("解锁本单元需要消耗2个能量块"));
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  // Exactly one held unlock shows the request is on its way and has not been answered.
  ASSERT_TRUE(runUntil([&] { return proxy.holding(unlock) == 1; }, 15));
  // The second tap lands where the unit is, on whatever lies over it now.
  auto name = driver.find(UILocator::label(stringValue(units->unitArray.at(2).unitName)));
  ASSERT_TRUE(name);
  const CGRect at = driver.visibleRect(name);
  driver.tapAt({CGRectGetMidX(at), CGRectGetMidY(at)});
  // Gives the app a second to act on the extra tap before the held unlock is let through.
  settle(1);
  proxy.forward(unlock);
  ASSERT_TRUE(proxy.release(unlock));
  ASSERT_TRUE(waitForTop<KpZKnowledgeModuleList>());
  settle(1);
  const auto& stack = units->navigationController()->viewControllers();
  // One module list on the navigation stack shows that the second tap pushed nothing more.
  EXPECT_EQ(std::count_if(stack.begin(), stack.end(),
                          [](const auto& vc) { return std::dynamic_pointer_cast<KpZKnowledgeModuleList>(vc) != nullptr; }),
            1);
  // The server got one unlock, and the energy is 3, the same as after the single unlock in the
  // test above.
  EXPECT_EQ(countSentTo(unlock), 1u);
  EXPECT_EQ(api->energy(), 3);
}

TEST_F(FreeStudyTest, ClassRoadOpensTheTaskChooser) {
  // ClassId is set before the chooser is made, because its GetTextBook request sends it, as
  // checked below.
  NSUserDefaults::standardUserDefaults().setObject("1", "ClassId");
  // flag and challenge are given to the chooser and are expected again on the units screen it
  // opens.
  auto chooser = KpScreenSlots::make("KpZChooseJiaoCaiViewController", Value{{"flag", true}, {"challenge", 3}});
  ASSERT_TRUE(chooser);
  plan()->navigationController()->pushViewController(chooser, false);
  ASSERT_TRUE(waitForRequests("/Student/GetTextBook", 1));
  EXPECT_EQ(fieldsSentTo("/Student/GetTextBook")[0].at("ClassId"), "1");
  ASSERT_TRUE(runUntil([&] {
    // The chooser is made through its slot by class name, so it is cast here to read its book
    // list.
    auto c = std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(chooser);
    return c->chooseBookarray.size() == 1;
  }, 15));
  settle();
  EXPECT_TRUE(driver.hasText("苏州市"));  // the region button keeps its first title
  ASSERT_TRUE(driver.tap(UILocator::label("人教版PEP英语三年级上册")));
  auto units = waitForTop<Kp_ThereController>();
  ASSERT_TRUE(units);
  EXPECT_TRUE(units->flag);
  EXPECT_EQ(units->challenge, 3);
  EXPECT_EQ(units->bookID, "1");
  ASSERT_TRUE(runUntil([&] { return units->unitArray.size() == 3; }, 15));
  settle();
  // Unit 1 (id 102) is tapped with flag set, which opens KpTaskChoose with bookUnitId 102 and Type
  // 3. No doFreiarbeit request is sent.
  tapUnit(units, 1);
  settle(0.1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].className, "KpTaskChoose");
  EXPECT_EQ(opened[0].args, (Value{{"bookUnitId", "102"}, {"Type", 3}}));
  EXPECT_EQ(countSentTo("/Freiarbeit/doFreiarbeit"), 0u);
}

}  // namespace
