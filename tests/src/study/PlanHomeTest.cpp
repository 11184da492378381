// The study plan home through the driver against the demo server: owner pages on their default
// weeks, the week check, the unlock of the tapped week, the daily sign-in and the "load" reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "StudyFixture.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/NSNotificationCenter.h"
#include "buttons/KpZ_Button.h"
#include "study/Kp_PlanStudyController.h"
#include "study/Kp_TwoController.h"
#include "support/DroppingProxy.h"
#include "circleloading/CircleLoadingView.h"
#include "progresshud/ProgressHUD.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UIScreen.h"

namespace {

class PlanHomeTest : public StudyTest {
 protected:
  void SetUp() override {
    StudyTest::SetUp();
    logIn();
    if (HasFatalFailure()) return;
    waitForPlan();
    if (HasFatalFailure()) return;
  }

  std::shared_ptr<PagedFlowView> carousel(int owner) {
    return std::dynamic_pointer_cast<PagedFlowView>(plan()->view()->viewWithTag(Kp_PlanStudyController::kCarouselTag + owner));
  }
  // Shows the week's card in the middle of the owner's carousel and taps it.
  void tapWeek(int owner, int week) {
    auto c = carousel(owner);
    ASSERT_TRUE(c);
    c->scrollToPage(week, false);
    settle(0.1);
    auto page = c->pageViewAtIndex(week);
    ASSERT_TRUE(page);
    std::shared_ptr<KpZ_Button> card;
    for (const auto& v : page->subviews()) {
      if (auto b = std::dynamic_pointer_cast<KpZ_Button>(v)) card = b;
    }
    ASSERT_TRUE(card);
    EXPECT_EQ(card->tag(), Kp_PlanStudyController::kWeekTag + week);
    EXPECT_EQ(card->newTag, Kp_PlanStudyController::kCarouselTag + owner);
    ASSERT_TRUE(driver.tap(card));
  }
  std::shared_ptr<Kp_TwoController> waitForTaskList() {
    runUntil([this] { return topAs<Kp_TwoController>() != nullptr; }, 15);
    settle();
    return topAs<Kp_TwoController>();
  }
  void popToPlan() {
    if (auto nav = topScreen()->navigationController()) nav->popToRootViewControllerAnimated(false);
    settle();
  }
};

TEST_F(PlanHomeTest, OwnerPagesOpenOnTheirDefaultWeeks) {
  ASSERT_EQ(plan()->classArray.size(), 3u);
  EXPECT_TRUE(driver.hasText("三年级一班"));
  EXPECT_TRUE(driver.hasText("人教版PEP英语三年级上册"));
  ASSERT_TRUE(carousel(0) && carousel(1));
  EXPECT_EQ(carousel(0)->currentPageIndex(), 1);  // DefaultWeekIndex 2
  EXPECT_EQ(carousel(1)->currentPageIndex(), 0);
  EXPECT_EQ(carousel(0)->numberOfPages(), 4);
  EXPECT_TRUE(driver.hasText("第2周"));
  EXPECT_TRUE(driver.findText("规划学习"));

  // An open week: the check, then the week task list with the week's fields.
  tapWeek(0, 1);
  auto list = waitForTaskList();
  ASSERT_TRUE(list);
  const auto check = fieldsSentTo("/TextBook/BeforeGoTeachingTaskList");
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].at("ClassTextBookIdOrMyTextBookId"), "1");
  EXPECT_EQ(check[0].at("WeekIndex"), "2");
  EXPECT_EQ(list->teachingPlanId, "11");
  EXPECT_EQ(list->teachingPlanWeekId, "11");
  EXPECT_EQ(list->weekId, "2");
  EXPECT_EQ(list->ClassTextBookIdOrMyTextBookId, "1");
  EXPECT_TRUE(list->hidesBottomBarWhenPushed);
  EXPECT_EQ(list->navigationItem()->title, "任务列表");
}

// Every label of a view's tree holding the text.
std::vector<std::shared_ptr<UILabel>> labelsWith(const std::shared_ptr<UIView>& root, const std::string& text) {
  std::vector<std::shared_ptr<UILabel>> out;
  if (auto label = std::dynamic_pointer_cast<UILabel>(root); label && label->text() == text) out.push_back(label);
  for (const auto& sub : root->subviews()) {
    const auto more = labelsWith(sub, text);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

TEST_F(PlanHomeTest, TheTextbookNameShowsWholeOnTheSmallestScreen) {
  TearDown();
  UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
  SetUp();
  ASSERT_FALSE(plan()->classArray.empty());
  const std::string book = stringValue(plan()->classArray[0].textBookName);
  const auto labels = labelsWith(plan()->view(), book);
  ASSERT_FALSE(labels.empty()) << book;
  for (const auto& label : labels) EXPECT_TRUE(showsWholeText(*label)) << book;
}

// On both phone sizes the textbook's name sits in the middle of its ribbon, as far from the
// right fold as from the left one.
TEST_F(PlanHomeTest, TheRibbonTextIsCentredBetweenItsFolds) {
  for (const CGSize size : {CGSizeMake(320, 480), CGSizeMake(375, 667)}) {
    SCOPED_TRACE(size.width);
    TearDown();
    UIScreen::mainScreen().setSize(size);
    SetUp();
    const std::string book = stringValue(plan()->classArray[0].textBookName);
    const auto labels = labelsWith(plan()->view(), book);
    ASSERT_FALSE(labels.empty()) << book;
    for (const auto& label : labels) {
      auto ribbon = label->superview();
      ASSERT_TRUE(ribbon);
      const double left = label->x(), right = ribbon->width() - CGRectGetMaxX(label->frame());
      EXPECT_NEAR(left, right, 0.5);
      EXPECT_GE(left, ribbon->width() / 6);  // clear of the folds at the ribbon's ends
      EXPECT_TRUE(showsWholeText(*label));
    }
    shot("plan-" + std::to_string(static_cast<int>(size.width)));
  }
}

TEST_F(PlanHomeTest, TheClassBarShowsOnlyOverAClass) {
  // Every owner's page as the plan builds it: the bar under the class name only where there is one.
  int withClass = 0, withoutClass = 0;
  for (long i = 0; i < static_cast<long>(plan()->classArray.size()); ++i) {
    const bool inClass = !stringValue(plan()->classArray[i].className).empty();
    (inClass ? withClass : withoutClass)++;
    auto page = plan()->centerViewWithIndex(i);
    std::shared_ptr<UIImageView> bar;
    for (const auto& v : page->subviews()) {
      auto image = std::dynamic_pointer_cast<UIImageView>(v);
      if (image && image->image() && image->image()->name() == "classTitleBg") bar = image;
    }
    ASSERT_TRUE(bar) << i;
    EXPECT_EQ(bar->isHidden(), !inClass) << i;
  }
  EXPECT_GT(withClass, 0);
  EXPECT_GT(withoutClass, 0);
}

TEST_F(PlanHomeTest, LockedWeekUnlocksTheWeekTapped) {
  tapWeek(0, 2);
  ASSERT_TRUE(waitForAlert("解锁本周需要消耗3个能量块,是否进行解锁"));
  ASSERT_TRUE(driver.pressAlertButton("不解锁"));
  settle();
  EXPECT_EQ(countSentTo("/TextBook/TeachingTaskWeekUnlock"), 0u);
  EXPECT_FALSE(topAs<Kp_TwoController>());

  tapWeek(0, 2);
  ASSERT_TRUE(waitForAlert("是否进行解锁"));
  // Another owner's carousel builds its pages meanwhile (as a deceleration does): the unlock
  // still goes to the week that was tapped.
  carousel(1)->reloadData();
  EXPECT_EQ(plan()->ViewIndex, 1);
  const std::size_t energyBefore = countSentTo("/User/GetPowerQuantity");
  ASSERT_TRUE(driver.pressAlertButton("立即解锁"));
  auto list = waitForTaskList();
  ASSERT_TRUE(list);
  const auto unlock = fieldsSentTo("/TextBook/TeachingTaskWeekUnlock");
  ASSERT_EQ(unlock.size(), 1u);
  EXPECT_EQ(unlock[0].at("ClassTextBookIdOrMyTextBookId"), "1");
  EXPECT_EQ(unlock[0].at("WeekIndex"), "3");
  EXPECT_EQ(list->weekId, "3");
  EXPECT_EQ(api->energy(), 2);
  EXPECT_GT(countSentTo("/User/GetPowerQuantity"), energyBefore);
  EXPECT_TRUE(waitForRequests("/User/GetPowerQuantity", energyBefore + 1));
  EXPECT_EQ(intValue(valueFor(defaults("KpuserInfo"), "PowerCount")), 2);

  // Week 4 needs three more blocks than are left.
  popToPlan();
  tapWeek(0, 3);
  ASSERT_TRUE(waitForAlert("是否进行解锁"));
  ASSERT_TRUE(driver.pressAlertButton("立即解锁"));
  EXPECT_TRUE(waitForToast("能量块不足"));
  EXPECT_FALSE(topAs<Kp_TwoController>());
  EXPECT_EQ(api->energy(), 2);
}

TEST_F(PlanHomeTest, DailySignIn) {
  auto sign = plan()->signBtn;
  ASSERT_TRUE(sign && sign->superview());
  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  ASSERT_TRUE(waitForAlert("每日登录后签到即可获得能量块"));
  ASSERT_TRUE(driver.pressAlertButton("取消"));
  settle();
  EXPECT_EQ(countSentTo("/Sign/doSign"), 0u);

  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  ASSERT_TRUE(waitForAlert("每日登录后签到即可获得能量块"));
  const std::size_t energyBefore = countSentTo("/User/GetPowerQuantity");
  ASSERT_TRUE(driver.pressAlertButton("立即签到"));
  EXPECT_TRUE(waitForToast("签到成功，获得5个能量块"));
  EXPECT_FALSE(sign->superview());
  EXPECT_TRUE(waitForRequests("/User/GetPowerQuantity", energyBefore + 1));
  EXPECT_EQ(api->energy(), 10);
}

// A sign-in and an unlock whose replies were lost after the server acted (every reply of the
// client's own resends too): the energy shown follows what the server holds, and the sign-in
// tried again goes under the same key, so the pupil sees the server's first answer once and the
// blocks are counted once.
TEST_F(PlanHomeTest, ASignInOrUnlockWhoseReplyWasLostShowsWhatTheServerHolds) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  auto energyShown = [this] { return intValue(valueFor(defaults("KpuserInfo"), "PowerCount")); };
  auto changed = countPosts("EnergyChanged");

  proxy.drop("/Sign/doSign");
  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  ASSERT_TRUE(waitForAlert("每日登录后签到即可获得能量块"));
  ASSERT_TRUE(driver.pressAlertButton("立即签到"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/Sign/doSign") >= 1; }, 15));
  EXPECT_EQ(api->energy(), 10);
  EXPECT_TRUE(runUntil([&] { return energyShown() == 10; }, 15));
  proxy.forward("/Sign/doSign");
  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  ASSERT_TRUE(waitForAlert("每日登录后签到即可获得能量块"));
  ASSERT_TRUE(driver.pressAlertButton("立即签到"));
  EXPECT_TRUE(waitForToast("签到成功，获得5个能量块"));
  EXPECT_FALSE(plan()->signBtn->superview());
  EXPECT_EQ(api->energy(), 10);
  std::set<std::string> keys;
  for (const auto& key : proxy.headerSent("/Sign/doSign", "Idempotency-Key")) keys.insert(key);
  EXPECT_EQ(keys.size(), 1u);

  proxy.drop("/TextBook/TeachingTaskWeekUnlock");
  const int posts = *changed;
  tapWeek(0, 2);
  ASSERT_TRUE(waitForAlert("是否进行解锁"));
  ASSERT_TRUE(driver.pressAlertButton("立即解锁"));
  ASSERT_TRUE(runUntil([&] { return proxy.answered("/TextBook/TeachingTaskWeekUnlock") >= 1; }, 15));
  EXPECT_EQ(api->energy(), 7);
  EXPECT_TRUE(runUntil([&] { return energyShown() == 7; }, 15));
  EXPECT_GT(*changed, posts);
}

TEST_F(PlanHomeTest, LoadReloadsOnceWhateverTheAppearances) {
  for (int i = 0; i < 3; ++i) {
    tapWeek(0, 0);
    ASSERT_TRUE(waitForTaskList());
    popToPlan();
  }
  const std::size_t before = countSentTo("/TextBook/TeachingPlanWeekList");
  NSNotificationCenter::defaultCenter().postNotificationName("load");
  EXPECT_TRUE(waitForRequests("/TextBook/TeachingPlanWeekList", before + 1));
  settle(0.5);
  EXPECT_EQ(countSentTo("/TextBook/TeachingPlanWeekList"), before + 1);
  // One title bar, however many replies came.
  EXPECT_EQ(driver.findAll(UILocator::text("规划学习")).size(), 1u);
}

// A week's check answered after the pupil went to another tab pushes nothing there or here.
TEST_F(PlanHomeTest, AWeekCheckAnsweredAfterTheTabWasLeftOpensNothing) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  const std::string check = "/TextBook/BeforeGoTeachingTaskList";
  proxy.hold(check);
  tapWeek(0, 1);
  ASSERT_TRUE(runUntil([&] { return proxy.holding(check) == 1; }, 15));
  shell()->mainVC->setSelectedIndex(2);
  settle();
  ASSERT_TRUE(proxy.release(check));
  settle(1);
  for (const auto& tab : shell()->mainVC->viewControllers()) {
    auto nav = std::dynamic_pointer_cast<UINavigationController>(tab);
    if (!nav) continue;
    for (const auto& vc : nav->viewControllers()) EXPECT_FALSE(std::dynamic_pointer_cast<Kp_TwoController>(vc));
  }
  EXPECT_FALSE(ProgressHUD::HUDForView(plan()->view()));
  // Back on the plan, the week opens again.
  shell()->mainVC->setSelectedIndex(0);
  settle();
  proxy.forward(check);
  tapWeek(0, 1);
  EXPECT_TRUE(waitForTaskList());
}

// A week card tapped again while its unlock is on its way (a slow reply) starts nothing more: the
// week's task list is pushed once, and progress shows meanwhile. The sign-in the same: pressed
// again while it is on its way, it asks nothing more.
TEST_F(PlanHomeTest, AWeekOrSignInTappedAgainWhileOnItsWayStartsOnce) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  const std::string unlock = "/TextBook/TeachingTaskWeekUnlock";
  proxy.hold(unlock);
  tapWeek(0, 2);
  ASSERT_TRUE(waitForAlert("是否进行解锁"));
  ASSERT_TRUE(driver.pressAlertButton("立即解锁"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding(unlock) == 1; }, 15));
  EXPECT_TRUE(ProgressHUD::HUDForView(plan()->view()));
  // The second tap lands where the card is, on whatever lies over it now.
  auto page = carousel(0)->pageViewAtIndex(2);
  ASSERT_TRUE(page);
  const CGRect card = driver.visibleRect(page);
  driver.tapAt({CGRectGetMidX(card), CGRectGetMidY(card)});
  settle(1);
  proxy.forward(unlock);
  ASSERT_TRUE(proxy.release(unlock));
  ASSERT_TRUE(waitForTaskList());
  settle(1);
  auto nav = plan()->navigationController();
  ASSERT_TRUE(nav);
  EXPECT_EQ(std::count_if(nav->viewControllers().begin(), nav->viewControllers().end(),
                          [](const auto& vc) { return std::dynamic_pointer_cast<Kp_TwoController>(vc) != nullptr; }),
            1);
  EXPECT_EQ(countSentTo(unlock), 1u);
  popToPlan();

  proxy.hold("/Sign/doSign");
  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  ASSERT_TRUE(waitForAlert("每日登录后签到即可获得能量块"));
  ASSERT_TRUE(driver.pressAlertButton("立即签到"));
  ASSERT_TRUE(runUntil([&] { return proxy.holding("/Sign/doSign") == 1; }, 15));
  ASSERT_TRUE(driver.tap(UILocator::text("点击签到")));
  settle(0.5);
  EXPECT_TRUE(driver.alertTexts().empty());
  proxy.forward("/Sign/doSign");
  ASSERT_TRUE(proxy.release("/Sign/doSign"));
  EXPECT_TRUE(waitForToast("签到成功，获得5个能量块"));
  EXPECT_EQ(countSentTo("/Sign/doSign"), 1u);
}

// The first load of the plan on a slow link shows the loading view, over everything else of the
// screen, until the plan comes.
class PlanFirstLoadTest : public StudyTest {};

TEST_F(PlanFirstLoadTest, TheLoadingViewShowsWhileThePlanComes) {
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  const std::string path = "/TextBook/TeachingPlanWeekList";
  proxy.hold(path);
  logIn();
  ASSERT_TRUE(plan());
  ASSERT_TRUE(runUntil([&] { return proxy.holding(path) == 1; }, 20));
  settle();
  auto v = plan()->view();
  auto loading = CircleLoadingView::loadingViewInView(v);
  ASSERT_TRUE(loading);
  EXPECT_FALSE(loading->isHidden());
  // Nothing added after it lies over it.
  const auto& views = v->subviews();
  const auto at = std::find(views.begin(), views.end(), loading);
  ASSERT_NE(at, views.end());
  for (auto it = at + 1; it != views.end(); ++it) {
    EXPECT_FALSE(!(*it)->isHidden() && CGRectIntersectsRect((*it)->frame(), loading->frame()))
        << (*it)->className() << " covers the loading view";
  }
  shot("plan-first-load");
  proxy.forward(path);
  ASSERT_TRUE(proxy.release(path));
  waitForPlan();
  EXPECT_FALSE(CircleLoadingView::loadingViewInView(plan()->view()));
}

}  // namespace
