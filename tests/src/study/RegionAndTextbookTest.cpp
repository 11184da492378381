// The region choice, the textbook choice and the learning-mode choice through the driver: the
// second pupil's road from no textbook to a plan, the region tree's levels and back stack, the
// learning mode reported to a delegate, an add whose reply was lost, and the carousel's page sound.
#include <set>

#include <gtest/gtest.h>

#include "StudyFixture.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "media/RecordingAudioBackend.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZSelectAreaViewController.h"
#include "study/KpZSelectionAreaCell.h"
#include "textbooks/KpZSelectionModelController.h"
#include "study/Kp_PlanStudyController.h"
#include "pagedflow/PagedFlowView.h"
#include "support/DroppingProxy.h"
#include "uikit/UIButton.h"

namespace {

class RegionAndTextbookTest : public StudyTest {
 protected:
  std::shared_ptr<KpZSelectAreaViewController> presentRegions() {
    auto regions = KpZSelectAreaViewController::make();
    const std::size_t before = countSentTo("/Region/List");
    topScreen()->presentViewController(regions, false);
    waitForRequests("/Region/List", before + 1);
    runUntil([&] { return !regions->regionArray.empty(); }, 10);
    settle(0.1);
    return regions;
  }
  // Taps the row of the region named so, or its confirm button.
  void tapRegion(const std::shared_ptr<KpZSelectAreaViewController>& regions, const std::string& name, bool confirm = false) {
    auto table = regions->tableView.lock();
    ASSERT_TRUE(table);
    for (long r = 0; r < table->numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<KpZSelectionAreaCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0)));
      if (cell && cell->adressLabel.lock()->text() == name) {
        ASSERT_TRUE(confirm ? driver.tap(cell->enterButton.lock()) : driver.tap(cell->adressLabel.lock()));
        return;
      }
    }
    FAIL() << "no region " << name;
  }
  std::vector<std::string> names(const std::shared_ptr<KpZSelectAreaViewController>& regions) {
    std::vector<std::string> out;
    for (const auto& r : regions->regionArray) out.push_back(r.name.value_or(""));
    return out;
  }
  // The second pupil, without a textbook, on the textbook choice of 北京市 through the proxy.
  std::shared_ptr<KpZChooseJiaoCaiViewController> onTheChoiceThrough(DroppingProxy& proxy) {
    logIn("13800000002", "xiaohong");
    runUntil([this] { return std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab()) != nullptr; }, 20);
    auto chooser = std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab());
    if (!chooser || !runUntil([&] { return chooser->chooseBookarray.size() == 3; }, 15)) return nullptr;
    settle();
    proxy.pointAppAtIt();
    return chooser;
  }
  // Taps the cover of textbook 2 on the choice's carousel.
  void tapBookTwo(const std::shared_ptr<KpZChooseJiaoCaiViewController>& chooser) {
    auto carousel = std::dynamic_pointer_cast<PagedFlowView>(chooser->view()->viewWithTag(KpZChooseJiaoCaiViewController::kCarouselTag));
    ASSERT_TRUE(carousel);
    long page = 0;
    while (page < 3 && chooser->chooseBookarray[page].textBookId != "2") ++page;
    ASSERT_LT(page, 3);
    carousel->scrollToPage(page, false);
    settle(0.1);
    ASSERT_TRUE(runUntil(
        [&] {
          if (driver.tap(UILocator::label("人教版PEP英语三年级下册"))) return true;
          advance(0.1);
          return false;
        },
        10));
  }
  void waitForLevel(const std::shared_ptr<KpZSelectAreaViewController>& regions, int level) {
    ASSERT_TRUE(runUntil([&] { return regions->type == level; }, 10)) << "level " << level;
    settle(0.1);
  }
};

TEST_F(RegionAndTextbookTest, SecondPupilPicksRegionAndTextbookAndGetsAPlan) {
  logIn("13800000002", "xiaohong");
  ASSERT_TRUE(runUntil([this] { return std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab()) != nullptr; }, 20));
  auto chooser = std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab());
  EXPECT_TRUE(chooser->popFromMain);
  ASSERT_TRUE(waitForRequests("/TextBook/GetTextBookListByRegion", 1));
  EXPECT_EQ(fieldsSentTo("/TextBook/GetTextBookListByRegion")[0].at("RegionId"), "110105");
  // 北京市 offers textbooks 1, 2 and 4.
  ASSERT_TRUE(runUntil([&] { return chooser->chooseBookarray.size() == 3; }, 10));
  EXPECT_EQ(chooser->right->titleForState(UIControlStateNormal), "朝阳区");
  EXPECT_TRUE(driver.hasText("教材选择"));

  ASSERT_TRUE(driver.tap(UILocator::text("朝阳区")));
  ASSERT_TRUE(runUntil([this] { return driver.hasText("江苏省"); }, 15));
  settle(0.1);
  auto regions = std::dynamic_pointer_cast<KpZSelectAreaViewController>(presented());
  ASSERT_TRUE(regions);
  tapRegion(regions, "江苏省");
  waitForLevel(regions, 2);
  tapRegion(regions, "苏州市", true);
  ASSERT_TRUE(runUntil([&] { return chooser->chooseBookarray.size() == 3; }, 15));
  settle();
  EXPECT_EQ(defaults("regionCode"), "320500");
  EXPECT_EQ(defaults("adressName"), "苏州市");
  EXPECT_EQ(fieldsSentTo("/TextBook/GetTextBookListByRegion").back().at("RegionId"), "320500");
  EXPECT_EQ(chooser->right->titleForState(UIControlStateNormal), "苏州市");

  auto slides = countPosts("slideaction");
  auto carousel = std::dynamic_pointer_cast<PagedFlowView>(chooser->view()->viewWithTag(KpZChooseJiaoCaiViewController::kCarouselTag));
  ASSERT_TRUE(carousel);
  carousel->scrollToPage(2, false);
  settle(0.1);
  ASSERT_TRUE(driver.tap(UILocator::label("译林版英语三年级上册")));
  EXPECT_EQ(*slides, 1);
  ASSERT_TRUE(waitForRequests("/TextBook/CreateMyTextBook", 1));
  const auto create = fieldsSentTo("/TextBook/CreateMyTextBook")[0];
  EXPECT_EQ(create.at("TextBookId"), "3");
  EXPECT_EQ(create.at("LearningMode"), "1");
  EXPECT_TRUE(waitForToast("添加教材成功"));
  ASSERT_TRUE(runUntil([this] { return plan() && !plan()->classArray.empty(); }, 20));
  settle();
  // What the screen shows once the reply has been handled, before anything else draws it: the
  // first week's card with what the week teaches.
  EXPECT_TRUE(driver.hasText("译林版英语三年级上册"));
  EXPECT_TRUE(driver.hasText("第1周"));
  EXPECT_TRUE(driver.hasText("单词："));
  shot("plan-after-first-textbook");
}

// An add whose every reply was lost says it failed; tapped again, the same add goes under the same
// key, the server answers with the add it made, and the plan opens with the book, held once.
TEST_F(RegionAndTextbookTest, AnAddWithoutAReplyFailsAndItsRetryOpensThePlan) {
  DroppingProxy proxy(server->port());
  auto chooser = onTheChoiceThrough(proxy);
  ASSERT_TRUE(chooser);
  proxy.drop("/TextBook/CreateMyTextBook");
  tapBookTwo(chooser);
  EXPECT_TRUE(waitForToast("请求失败"));
  settle();
  EXPECT_EQ(firstTab(), chooser);
  EXPECT_GE(proxy.answered("/TextBook/CreateMyTextBook"), 1u);

  proxy.forward("/TextBook/CreateMyTextBook");
  NSNotificationCenter::defaultCenter().postNotificationName("hideslideaction");
  settle();
  tapBookTwo(chooser);
  EXPECT_TRUE(waitForToast("添加教材成功"));
  ASSERT_TRUE(runUntil([this] { return plan() && !plan()->classArray.empty(); }, 20));
  const auto keys = proxy.headerSent("/TextBook/CreateMyTextBook", "Idempotency-Key");
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
  settle();
  EXPECT_TRUE(driver.hasText("人教版PEP英语三年级下册"));
  EXPECT_EQ(api->get("/api/TextBook/MyTextBookList")["data"].size(), 1u);
}

// An add the server refuses (the book was added on another device) shows the refusal as it is,
// never as an add of this screen.
TEST_F(RegionAndTextbookTest, ARefusedAddSaysSo) {
  DroppingProxy proxy(server->port());
  auto chooser = onTheChoiceThrough(proxy);
  ASSERT_TRUE(chooser);
  ASSERT_EQ(api->post("/api/TextBook/CreateMyTextBook", {{"TextBookId", "2"}, {"LearningMode", "1"}})["success"], true);
  auto networks = countPosts("netWork");
  tapBookTwo(chooser);
  EXPECT_TRUE(waitForToast("该教材已在我的教材列表中"));
  settle();
  EXPECT_EQ(*networks, 0);
  EXPECT_EQ(firstTab(), chooser);
}

TEST_F(RegionAndTextbookTest, RegionTreeLevelsAndBackStack) {
  logIn();
  auto changes = countPosts("adressNetwork");
  auto regions = presentRegions();
  ASSERT_TRUE(regions->isViewLoaded()) << (presented() ? presented()->className() : "nothing presented");
  const auto first = fieldsSentTo("/Region/List").back();
  EXPECT_EQ(first.at("Type"), "1");
  EXPECT_EQ(first.at("RegionId"), "");
  EXPECT_EQ(regions->type, 1);

  // A double tap loads the next level once.
  tapRegion(regions, "江苏省");
  tapRegion(regions, "江苏省");
  waitForLevel(regions, 2);
  settle(0.3);
  EXPECT_EQ(regions->type, 2);
  const auto second = fieldsSentTo("/Region/List");
  EXPECT_EQ(second.size(), 2u);
  EXPECT_EQ(second.back().at("Type"), "2");
  EXPECT_EQ(second.back().at("RegionId"), "320000");
  tapRegion(regions, "苏州市");
  waitForLevel(regions, 3);
  EXPECT_EQ(names(regions), (std::vector<std::string>{"吴中区", "姑苏区"}));
  // 吴中区 has a level below, deeper than the choice goes.
  tapRegion(regions, "吴中区");
  EXPECT_TRUE(waitForToast("已经最后一级"));
  EXPECT_EQ(countSentTo("/Region/List"), 3u);

  // Back, another province, down two levels, back: that province's cities as last shown.
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  settle(0.1);
  EXPECT_EQ(regions->type, 1);
  tapRegion(regions, "广东省");
  waitForLevel(regions, 2);
  const auto guangdong = names(regions);
  tapRegion(regions, "深圳市");
  waitForLevel(regions, 3);
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  settle(0.1);
  EXPECT_EQ(names(regions), guangdong);

  // A region without children is chosen by its row.
  tapRegion(regions, "广州市", true);
  settle();
  EXPECT_EQ(defaults("regionCode"), "440100");
  EXPECT_EQ(defaults("adressName"), "广州市");
  EXPECT_EQ(*changes, 1);
  EXPECT_FALSE(regions->presentingViewController());

  // Confirming a province; then back on the first level stores nothing.
  auto again = presentRegions();
  tapRegion(again, "江苏省", true);
  settle();
  EXPECT_EQ(defaults("regionCode"), "320000");
  EXPECT_EQ(*changes, 2);
  auto third = presentRegions();
  tapRegion(third, "江苏省");
  waitForLevel(third, 2);
  tapRegion(third, "苏州市");
  waitForLevel(third, 3);
  tapRegion(third, "姑苏区");
  settle();
  EXPECT_EQ(defaults("regionCode"), "320508");
  EXPECT_EQ(*changes, 3);
  auto fourth = presentRegions();
  ASSERT_TRUE(driver.tap(UILocator::label("返回")));
  settle();
  EXPECT_FALSE(fourth->presentingViewController());
  EXPECT_EQ(defaults("regionCode"), "320508");
  EXPECT_EQ(*changes, 3);
}

class RecordingModeDelegate : public KpZSelectionModelControllerDelegate {
 public:
  void sendModleIndex(const std::string& mode) override { modes.push_back(mode); }
  std::vector<std::string> modes;
};

TEST_F(RegionAndTextbookTest, LearningModeReportedToTheDelegate) {
  logIn();
  struct Case {
    int taps;
    const char* mode;
  };
  for (const Case& c : {Case{0, "1"}, Case{1, "2"}, Case{3, "1"}, Case{2, "3"}}) {
    auto delegate = std::make_shared<RecordingModeDelegate>();
    auto mode = std::make_shared<KpZSelectionModelController>();
    mode->flag = true;
    mode->delegate = delegate;
    topScreen()->presentViewController(mode, false);
    settle(0.1);
    for (int i = 0; i < c.taps; ++i) ASSERT_TRUE(driver.tap(UILocator::label("摇杆")));
    ASSERT_TRUE(driver.tap(UILocator::text("确定")));
    settle(0.1);
    EXPECT_EQ(delegate->modes, std::vector<std::string>{c.mode}) << c.taps << " taps";
    EXPECT_FALSE(mode->presentingViewController());
  }
  auto delegate = std::make_shared<RecordingModeDelegate>();
  auto mode = std::make_shared<KpZSelectionModelController>();
  mode->flag = true;
  mode->delegate = delegate;
  topScreen()->presentViewController(mode, false);
  settle(0.1);
  ASSERT_TRUE(driver.tap(UILocator::image("left")));
  settle(0.1);
  EXPECT_TRUE(delegate->modes.empty());
  EXPECT_FALSE(mode->presentingViewController());
  EXPECT_EQ(countSentTo("/TextBook/CreateMyTextBook"), 0u);
}

TEST_F(RegionAndTextbookTest, PageSoundAfterEveryDeceleratedSwipe) {
  logIn("13800000002", "xiaohong");
  ASSERT_TRUE(runUntil([this] { return std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab()) != nullptr; }, 20));
  auto chooser = std::dynamic_pointer_cast<KpZChooseJiaoCaiViewController>(firstTab());
  ASSERT_TRUE(runUntil([&] { return chooser->chooseBookarray.size() == 3; }, 15));
  settle();
  auto carousel = std::dynamic_pointer_cast<PagedFlowView>(chooser->view()->viewWithTag(KpZChooseJiaoCaiViewController::kCarouselTag));
  ASSERT_TRUE(carousel);
  auto pageSounds = [this] {
    int n = 0;
    for (const auto& url : audio->loadedUrls()) n += url.find("ui_page") != std::string::npos;
    return n;
  };
  const int before = pageSounds();
  const CGRect r = driver.visibleRect(carousel);
  const CGPoint mid{CGRectGetMidX(r), CGRectGetMidY(r)};
  // A drag of exactly one page, lifted at rest, ends where it stands: no deceleration, no sound.
  const double page = carousel->pageSize().width;
  driver.drag(mid, {mid.x - page, mid.y}, 0.8, 16, true);
  settle();
  advance(2);
  EXPECT_EQ(pageSounds(), before);
  // A fling onto the last of the three pages, and back: a sound each time.
  ASSERT_TRUE(driver.swipe(SwipeDirection::Left, UILocator::className("PagedFlowView")));
  settle(0.5);
  advance(2);
  EXPECT_EQ(carousel->currentPageIndex(), 2);
  EXPECT_EQ(pageSounds(), before + 1);
  ASSERT_TRUE(driver.swipe(SwipeDirection::Right, UILocator::className("PagedFlowView")));
  settle(0.5);
  advance(2);
  EXPECT_EQ(carousel->currentPageIndex(), 1);
  EXPECT_EQ(pageSounds(), before + 2);
}

}  // namespace
