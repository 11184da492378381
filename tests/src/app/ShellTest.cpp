// The side-menu shell after a log-in: pan, notifications, the menu's header and rows, log-out.
#include <algorithm>

#include "AppFixture.h"
#include "accounts/Kp_PersonController.h"
#include "accounts/Kp_UIWebViewController.h"
#include "accounts/Kp_identitySelectController.h"
#include "app/AppDelegate.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "app/Kp_SliderView.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSRunLoop.h"
#include "foundation/NSUserDefaults.h"
#include "support/KpCredentialStore.h"
#include "support/KpShell.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "web/UIWebView.h"

namespace {

constexpr double W = 375;

void post(const char* name) { NSNotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

class ShellTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    launch();
    ASSERT_TRUE(waitForDefault("token"));
    logInAsPupil();
    advance(1);  // the success toast goes
    ASSERT_TRUE(shell());
  }
  std::shared_ptr<UIView> mainView() { return shell()->mainVC->view(); }
  std::shared_ptr<Kp_SliderView> menu() { return shell()->sliderView.lock(); }
  bool mainSubviewsInteractive() {
    for (const auto& v : mainView()->subviews()) {
      if (!v->isUserInteractionEnabled()) return false;
    }
    return true;
  }
};

TEST_F(ShellTest, LayersAreBackgroundMenuAndMainTabScreen) {
  auto views = shell()->view()->subviews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[1], menu());
  EXPECT_EQ(views[2], mainView());
  EXPECT_DOUBLE_EQ(menu()->x(), -W / 4);
  EXPECT_TRUE(AppDelegate::APP()->hasNoData);
  EXPECT_EQ(shell()->mainVC->selectedIndex(), 0);
}

TEST_F(ShellTest, PanOpensPastHalfTheWidthAndClosesOtherwise) {
  struct Case {
    double distance;
    double expectedOffset;
  };
  const Case cases[] = {
      {W / 2, 0},              // ends exactly at half: closes
      {W / 2 + 1, 0.75 * W},   // just above: opens
      {340, 0.75 * W},         // past three quarters: stops there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    // Above the study plan's week carousel, which takes horizontal drags of its own.
    driver.drag({20, 160}, {20 + c.distance, 160}, 0.5, 10, true);
    advance(0.3);
    EXPECT_DOUBLE_EQ(mainView()->ttx(), c.expectedOffset);
    EXPECT_DOUBLE_EQ(menu()->ttx(), c.expectedOffset / 3);
    EXPECT_EQ(mainSubviewsInteractive(), c.expectedOffset == 0);
    if (c.expectedOffset > 0) {
      EXPECT_DOUBLE_EQ(menu()->x(), 0);
      post("hideslideaction");
      advance(0.3);
    }
  }
  // A pan to the left of the closed position stays at 0.
  driver.drag({300, 300}, {100, 300}, 0.5, 10, true);
  advance(0.3);
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0);
}

TEST_F(ShellTest, NotificationsToggleOpenAndCloseAndOpeningRefreshesEnergy) {
  post("slideaction");
  advance(0.3);
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0.75 * W);
  EXPECT_FALSE(mainSubviewsInteractive());
  // Opening asks for the energy count; its reply refreshes the menu.
  ASSERT_TRUE(runUntil([this] { return menu()->energyLabel->text() == "：5"; }, 15));

  post("slideaction");
  advance(0.3);
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0);
  EXPECT_TRUE(mainSubviewsInteractive());

  // A tap on the visible strip of the main tab screen closes an open menu.
  post("slideaction");
  advance(0.3);
  driver.tapAt({0.75 * W + 40, 300});
  advance(0.3);
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0);

  // "hideslideaction" on a closed menu keeps it closed.
  post("hideslideaction");
  advance(0.3);
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0);
  EXPECT_DOUBLE_EQ(menu()->ttx(), 0);
}

TEST_F(ShellTest, MenuHeaderShowsTheUserAndFollowsItsNotifications) {
  EXPECT_EQ(menu()->leftLable->text(), "小明");
  EXPECT_EQ(menu()->energyLabel->text(), ":5");
  EXPECT_DOUBLE_EQ(menu()->leftLable->x(), 100);
  EXPECT_DOUBLE_EQ(menu()->energyLabel->x(), 120);

  auto& d = NSUserDefaults::standardUserDefaults();
  Value user = d.objectForKey("KpuserInfo");
  user["PowerCount"] = 9;
  user["NickName"] = "";
  d.setObject(user, "KpuserInfo");
  post("EnergyChanged");
  EXPECT_EQ(menu()->energyLabel->text(), "：9");
  EXPECT_EQ(menu()->leftLable->text(), "小明");  // each notification refreshes its own part
  post("NicknameChanged");
  EXPECT_EQ(menu()->leftLable->text(), "xiaoming");  // an empty nickname shows the user name

  // A new menu replaces the old one, which stops listening.
  auto old = menu();
  auto fresh = Kp_SliderView::sharedInstance(UIScreen::mainScreen().bounds());
  fresh->setupheadView();
  user["PowerCount"] = 11;
  d.setObject(user, "KpuserInfo");
  post("EnergyChanged");
  EXPECT_EQ(fresh->energyLabel->text(), "：11");
  EXPECT_EQ(old->energyLabel->text(), "：9");
  EXPECT_FALSE(old->superview());

  // Without a stored user record the name is empty, never a null's description.
  d.removeObjectForKey("KpuserInfo");
  post("NicknameChanged");
  EXPECT_EQ(fresh->leftLable->text(), "");
  auto bare = Kp_SliderView::sharedInstance(UIScreen::mainScreen().bounds());
  bare->setupheadView();
  EXPECT_EQ(bare->leftLable->text(), "");
}

TEST_F(ShellTest, MenuRowsAreIndentedAndTheHelpRowOpensTheHelpPage) {
  post("slideaction");
  advance(0.3);
  auto row = driver.find(UILocator::className("Kp_SliderCell"));
  ASSERT_TRUE(row);
  EXPECT_DOUBLE_EQ(row->x(), 50);
  for (const char* title : {"学习统计", "易错知识点", "我的错题库", "帮助中心", "个人中心", "退出登录"}) {
    EXPECT_TRUE(driver.hasText(title)) << title;
  }

  ASSERT_TRUE(driver.tap(UILocator::text("帮助中心")));
  NSRunLoop::main().runUntilIdle();
  auto web = topAs<Kp_UIWebViewController>();
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url, server->baseUrl() + "/Help/Index");
  EXPECT_EQ(web->title(), "");
  EXPECT_FALSE(web->navigationController()->isNavigationBarHidden());
  ASSERT_TRUE(runUntil([web] { return web->webview->pageText().find("如何开始学习") != std::string::npos; }, 15));

  // Coming back to the page loads it again.
  struct Loads : UIWebViewDelegate {
    int started = 0;
    void webViewDidStartLoad(UIWebView&) override { ++started; }
  };
  auto loads = std::make_shared<Loads>();
  web->webview->delegate = loads;
  auto nav = web->navigationController();
  nav->pushViewController(std::make_shared<UIViewController>(), false);
  nav->popViewControllerAnimated(false);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(loads->started, 1);

  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  NSRunLoop::main().runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<Kp_SliderMainController>(topScreen()));
  EXPECT_TRUE(shell()->navigationController()->isNavigationBarHidden());
  // Nothing closed the menu on the way.
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0.75 * W);
}

TEST_F(ShellTest, TheAvatarOpensThePersonalCentre) {
  post("slideaction");
  advance(0.3);
  ASSERT_TRUE(driver.tap(UILocator::label("头像")));
  advance(0.5);
  EXPECT_TRUE(topAs<Kp_PersonController>());
}

TEST_F(ShellTest, LogOutAsksFirstThenClearsTheStoredLogIn) {
  auto& d = NSUserDefaults::standardUserDefaults();
  d.setObject("110108", "regionCode");
  d.setObject("海淀区", "adressName");
  d.setObject("1", "IsShowReferrer");
  post("slideaction");
  advance(0.3);

  ASSERT_TRUE(driver.tap(UILocator::text("退出登录")));
  advance(0.5);
  EXPECT_TRUE(driver.hasText("你确定要退出吗?"));
  ASSERT_TRUE(driver.pressAlertButton("取消"));
  advance(0.5);
  EXPECT_FALSE(defaults("KpuserInfo").is_null());
  EXPECT_EQ(KpCredentialStore::shared().loginPassword(), "123456");

  ASSERT_TRUE(driver.tap(UILocator::text("退出登录")));
  advance(0.5);
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  advance(0.5);
  EXPECT_TRUE(topAs<Kp_identitySelectController>());
  EXPECT_FALSE(shell());  // the app delegate gives no shell after log-out
  for (const char* gone : {"KpuserInfo", "loginType", "adressName", "regionCode"}) {
    EXPECT_TRUE(defaults(gone).is_null()) << gone;
  }
  EXPECT_EQ(defaults("KploginInfo"),
            (Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"Password", ""}, {"UserType", "Student-"}}));
  EXPECT_EQ(KpCredentialStore::shared().loginPassword(), "");
  for (const char* kept : {"token", "ISOAuthLogin", "switchs", "IsShowReferrer"}) {
    EXPECT_FALSE(defaults(kept).is_null()) << kept;
  }

  // The next start shows the choice and sends no log-in.
  restart();
  EXPECT_TRUE(topAs<Kp_identitySelectController>());
  EXPECT_EQ(sentTo("/Account/Login").size(), 1u);
}

TEST_F(ShellTest, LogOutWithoutALogInRecordLeavesOnlyAnEmptyPassword) {
  NSUserDefaults::standardUserDefaults().removeObjectForKey("KploginInfo");
  Kp_SliderMainController::clearStoredLogin();
  EXPECT_EQ(defaults("KploginInfo"), (Value{{"Password", ""}}));
}

TEST_F(ShellTest, BottomBarSwitchesTabsWithItsSound) {
  auto main = shell()->mainVC;
  ASSERT_TRUE(driver.tap(UILocator::label("班级")));
  EXPECT_EQ(main->selectedIndex(), 1);
  const auto loaded = audio->loadedUrls();
  EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [](const std::string& u) { return u.ends_with("ui_page.wav"); }));
  const int loads = audio->streamCount();
  ASSERT_TRUE(driver.tap(UILocator::label("班级")));  // the selected one: sound only
  EXPECT_EQ(main->selectedIndex(), 1);
  EXPECT_EQ(audio->streamCount(), loads + 1);
  ASSERT_TRUE(driver.tap(UILocator::label("随意学")));
  EXPECT_EQ(main->selectedIndex(), 2);
  EXPECT_EQ(main->viewControllers()[2]->title(), "随意学");
}

TEST_F(ShellTest, ATabSwitchesEvenWhenItsSoundCannotBeLoaded) {
  TempDir emptyPackage;
  NSBundle::mainBundle().setResourcePath(emptyPackage.path());
  ASSERT_TRUE(driver.tap(UILocator::label("随意学")));
  EXPECT_EQ(shell()->mainVC->selectedIndex(), 2);
  EXPECT_TRUE(Log::shared().contains("fail to play audio :("));
}

TEST_F(ShellTest, SwappingTheMainTabScreenWhileOpenPutsAnUntransformedOneInFront) {
  post("slideaction");
  advance(0.3);
  auto before = shell()->mainVC;
  shell()->addMainViewForHasNoData();
  EXPECT_NE(shell()->mainVC, before);
  EXPECT_FALSE(AppDelegate::APP()->hasNoData);
  EXPECT_EQ(shell()->mainVC->viewControllers()[0]->title(), "教材选择");
  EXPECT_EQ(shell()->view()->subviews().back(), mainView());
  EXPECT_DOUBLE_EQ(mainView()->ttx(), 0);
  EXPECT_DOUBLE_EQ(menu()->ttx(), 0.25 * W);
  post("hideslideaction");
  advance(0.3);
  EXPECT_DOUBLE_EQ(menu()->ttx(), 0);
}

// The plan's reply that finds no plan swaps the tab set while the user may be on another tab
// already (the class, opened during the first load): that tab stays chosen and shown, on the bar
// too, and the first tab is the textbook choice. On the first tab, the first tab stays.
TEST_F(ShellTest, SwappingTheTabSetKeepsTheChosenTab) {
  for (const int tab : {1, 2, 0}) {
    shell()->addMainViewController();
    auto before = shell()->mainVC;
    if (tab > 0) {
      ASSERT_TRUE(driver.tap(UILocator::label(tab == 1 ? "班级" : "随意学")));
    }
    ASSERT_EQ(before->selectedIndex(), tab);
    KpShell::shared()->showTextbookTabs();
    auto main = shell()->mainVC;
    ASSERT_NE(main, before);
    EXPECT_EQ(main->viewControllers()[0]->title(), "教材选择");
    EXPECT_EQ(main->selectedIndex(), tab);
    EXPECT_EQ(main->bottomView->selectedBtn, main->bottomView->buttons()[static_cast<std::size_t>(tab)]);
    for (std::size_t i = 0; i < main->bottomView->buttons().size(); ++i) {
      EXPECT_EQ(main->bottomView->buttons()[i]->isSelected(), static_cast<int>(i) == tab) << "tab " << tab << ", button " << i;
    }
    auto shown = main->selectedViewController()->viewIfLoaded();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isDescendantOfView(main->view()));
    // The bar goes on working from there.
    const int next = (tab + 1) % 3;
    ASSERT_TRUE(driver.tap(UILocator::label(next == 0 ? "学习" : next == 1 ? "班级" : "随意学")));
    EXPECT_EQ(main->selectedIndex(), next);
  }
}
