// The error book by date and by knowledge point, through the side menu against the demo server.
#include "ErrorBookFixture.h"

#include <functional>
#include <set>

#include "errorbook/KpShowMyEasyErrorViewController.h"
#include "errorbook/Kp_ErrorBookController.h"
#include "errorbook/Kp_MyDetailErrorBookViewController.h"
#include "errorbook/MyEasyErrorKonwLedgeViewController.h"
#include "errorbook/MyErrorKnowledgeViewController.h"
#include "errorbook/MyEasyErrorTableViewCell.h"
#include "app/Kp_MainController.h"
#include "app/Kp_SliderMainController.h"
#include "foundation/Log.h"
#include "foundation/NSRunLoop.h"
#include "support/DroppingProxy.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"

// Recording the browser's slot turns a tapped wrong question into an entry in `opened`.
class ErrorBookScreens : public ErrorBookTest {
 protected:
  void SetUp() override {
    ErrorBookTest::SetUp();
    record("MyErrorListViewController");
  }
  // These helpers use EXPECT rather than ASSERT so they can return. A nullptr lets the caller's
  // ASSERT stop the test.
  std::shared_ptr<Kp_MyDetailErrorBookViewController> openDay(const std::string& day) {
    openMenuRow("我的错题库");
    auto days = topAs<Kp_ErrorBookController>();
    EXPECT_TRUE(days);
    if (!days) return nullptr;
    EXPECT_TRUE(settle([&] { return !days->errorArray.empty(); }));
    EXPECT_TRUE(driver.tap(UILocator::text(day)));
    advance(0.5);
    auto screen = topAs<Kp_MyDetailErrorBookViewController>();
    if (screen) {
      EXPECT_TRUE(settle([&] { return screen->requestState; }));
    }
    return screen;
  }
  std::shared_ptr<MyEasyErrorKonwLedgeViewController> openPoints() {
    openMenuRow("易错知识点");
    auto points = topAs<MyEasyErrorKonwLedgeViewController>();
    if (points) {
      EXPECT_TRUE(settle([&] { return !points->dataarray.empty(); }));
    }
    return points;
  }
};

TEST_F(ErrorBookScreens, EachMenuRowPushesItsScreenAndBackPops) {
  struct Row {
    const char* row;
    const char* title;
  };
  for (const Row& r : {Row{"学习统计", "学习统计"}, Row{"易错知识点", "我的易错知识点"}, Row{"我的错题库", "我的错题库"}}) {
    // The menu stays open behind a pushed screen.
    if (shell()->mainVC->view()->ttx() == 0) {
      openMenuRow(r.row);
    } else {
      ASSERT_TRUE(driver.tap(UILocator::text(r.row)));
      advance(0.5);
    }
    auto top = topScreen();
    ASSERT_TRUE(top) << r.row;
    EXPECT_EQ(top->title(), r.title);
    EXPECT_FALSE(nav()->isNavigationBarHidden()) << r.row;
    auto back = driver.findAll(UILocator::label("返回"));
    ASSERT_FALSE(back.empty()) << r.row;
    // The last "返回" found is tapped. After the pop the slider main screen is on top again.
    ASSERT_TRUE(driver.tap(back.back())) << r.row << " " << back.size();
    advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<Kp_SliderMainController>(topScreen())) << r.row;
  }
}

TEST_F(ErrorBookScreens, DaysNewestFirstAndADaysQuestionsInRowsOfTheirOwnHeight) {
  openMenuRow("我的错题库");
  auto days = topAs<Kp_ErrorBookController>();
  ASSERT_TRUE(days);
  ASSERT_TRUE(settle([&] { return days->errorArray.size() == 5; }));
  const auto rows = rowTexts(days->table);
  ASSERT_EQ(rows.size(), 5u);
  // An rfind at position 0 returning 0 is a starts-with check, so the newest day comes first and
  // the oldest last.
  EXPECT_EQ(rows[0].rfind("2026-11-17", 0), 0u) << rows[0];
  EXPECT_EQ(rows[4].rfind("2026-09-08", 0), 0u) << rows[4];
  // The second day's count is kept as text and later compared with the question count turned into
  // text.
  const std::string count = days->errorArray[1].errorCount;

  ASSERT_TRUE(driver.tap(UILocator::text("2026-11-03")));
  advance(0.5);
  auto day = topAs<Kp_MyDetailErrorBookViewController>();
  ASSERT_TRUE(day);
  EXPECT_EQ(day->title(), "我的错题集");
  ASSERT_TRUE(settle([&] { return day->requestState; }));
  EXPECT_EQ(day->time->text(), "2026-11-03");
  ASSERT_EQ(std::to_string(day->errortitlearray.size()), count);
  std::set<double> heights;
  // Row 0 of each section holds one question. Every row is at least 40 high, and more than one
  // distinct height shows that a long text grows its row.
  for (long s = 0; s < day->maintable->numberOfSections(); ++s) {
    const double h = day->maintable->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(0, s)).size.height;
    EXPECT_GE(h, 40);
    heights.insert(h);
  }
  EXPECT_GT(heights.size(), 1u);  // the long question wraps
  // A short one-line text gets the 40 minimum.
  EXPECT_EQ(Kp_MyDetailErrorBookViewController::rowHeightForText("I have an apple."), 40);
  // Each row keeps its own question's text after scrolling.
  const auto texts = rowTexts(day->maintable);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], stringValue(day->errortitlearray[i].questioncontent));
  // Scrolling back to the top puts the second row on screen for the tap.
  day->maintable->setContentOffset(CGPointZero);

  ASSERT_TRUE(driver.tap(UILocator::text(texts[1])));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["type"], "2");
  EXPECT_EQ(opened[0].args["errortime"], "2026-11-03");
  EXPECT_EQ(opened[0].args["studentExaminationQuestionId"], stringValue(day->errortitlearray[1].studentexamquestionid));
  EXPECT_EQ(opened[0].args["questionid"], stringValue(day->errortitlearray[1].qusetid));
}

TEST_F(ErrorBookScreens, PointsShowTheirRatesAndTheHubOpensRetryAndWrongQuestions) {
  auto points = openPoints();
  ASSERT_TRUE(points);
  const auto rows = rowTexts(points->maintable);
  ASSERT_GE(rows.size(), 3u);
  // The third row starts with "3 ", its position in the list.
  EXPECT_EQ(rows[2].rfind("3 ", 0), 0u) << rows[2];
  bool article = false;
  for (const auto& r : rows) {
    if (r.find("冠词") != std::string::npos) {
      article = true;
      EXPECT_NE(r.find("12%"), std::string::npos) << r;
    }
  }
  EXPECT_TRUE(article);
  // A missing rate shows as "0%".
  EXPECT_EQ(MyEasyErrorKonwLedgeViewController::percentText(nullptr), "0%");
  points->maintable->setContentOffset(CGPointZero);

  ASSERT_TRUE(driver.tap(UILocator::text("冠词")));
  advance(0.5);
  auto hub = topAs<KpShowMyEasyErrorViewController>();
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->title(), "我的易错知识点");
  ASSERT_TRUE(driver.tap(UILocator::text("查看错题")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["type"], "3");
  EXPECT_EQ(opened[0].args["knowledgepointid"], "KPC005");
  nav()->popViewControllerAnimated(false);
  advance(0.5);

  ASSERT_TRUE(driver.tap(UILocator::text("重新训练")));
  // "重新训练" starts a training of type 7 for the point, with the point's id in the URL, and pushes
  // the training screen.
  ASSERT_TRUE(settle([&] { return !sentTo("/Examination/ET").empty(); }));
  const std::string url = sentTo("/Examination/ET")[0].url;
  EXPECT_NE(url.find("Type=7"), std::string::npos) << url;
  EXPECT_NE(url.find("KnowledgePointCategory=KPC005"), std::string::npos) << url;
  EXPECT_EQ(topScreen()->className(), "KpZTrainingViewController");
}

TEST_F(ErrorBookScreens, AnalysisHeightsVideoAndTheToastForNoAnalysis) {
  struct Case {
    const char* point;
    bool measured;       // the analysis height follows its text (else 50)
    double videoHeight;
    const char* videoName;
    bool toast;
  };
  // Of the four points, only KPC001 sizes its analysis to the text. KPC001 and KPC002 have videos;
  // KPC003 has neither video nor analysis and shows a toast; KPC005 has no video and no toast.
  for (const Case& c : {Case{"KPC001", true, 100, "一般现在时讲解", false}, Case{"KPC002", false, 100, "名词复数讲解", false},
                        Case{"KPC003", false, 0, "", true}, Case{"KPC005", false, 0, "", false}}) {
    // Waiting first lets the previous case's toast disappear so it cannot count for this one.
    advance(1);  // earlier toasts go
    auto screen = MyErrorKnowledgeViewController::initWithNibName("MyErrorKnowledgeViewController");
    screen->error = KpEasyError::initWithDict(Value{{"KnowledgePointCategoryId", c.point}});
    nav()->pushViewController(screen, false);
    NSRunLoop::main().runUntilIdle();
    // The test waits until the request has gone out and the reply has been stored, then lets
    // layout run.
    ASSERT_TRUE(settle([&] { return !sentTo("/ShowKnowledgePointCategory").empty() && !screen->datadict.is_null(); })) << c.point;
    advance(0.1);
    EXPECT_EQ(screen->title(), "知识点解析");
    if (c.measured) {
      EXPECT_GT(screen->detialheight.constant, 50) << c.point;
    } else {
      EXPECT_EQ(screen->detialheight.constant, 50) << c.point;
    }
    // The analysis view takes its height from the constraint's constant, whichever way that
    // constant was chosen.
    EXPECT_EQ(screen->knowledgeDetail->height(), screen->detialheight.constant) << c.point;
    EXPECT_EQ(screen->videoView->height(), c.videoHeight) << c.point;
    EXPECT_EQ(screen->videoInfo->text(), c.videoName) << c.point;
    bool toast = false;
    for (const auto& t : driver.toastTexts()) toast = toast || t.find("当前没有解析") != std::string::npos;
    EXPECT_EQ(toast, c.toast) << c.point;
    if (std::string(c.point) == "KPC001") {
      ASSERT_TRUE(driver.tap(UILocator::label("播放视频")));
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].args["videoId"], "KPV0001");
      EXPECT_EQ(opened[0].args["videoTitle"], "");
      EXPECT_TRUE(nav()->topViewController()->hidesBottomBarWhenPushed);
      nav()->popViewControllerAnimated(false);
      // Back on the page it is not asked again.
      const auto asked = sentTo("/ShowKnowledgePointCategory").size();
      advance(0.5);
      EXPECT_EQ(sentTo("/ShowKnowledgePointCategory").size(), asked);
    }
    nav()->popViewControllerAnimated(false);
    NSRunLoop::main().runUntilIdle();
  }
}

TEST_F(ErrorBookScreens, AReplyHeldBackWhileTheScreenReappearsAddsNoDuplicates) {
  auto day = Kp_MyDetailErrorBookViewController::initWithNibName("Kp_MyDetailErrorBookViewController");
  day->errorDateTime = "2026-11-03";
  auto points = MyEasyErrorKonwLedgeViewController::initWithNibName("MyEasyErrorKonwLedgeViewController");
  for (const auto& screen : std::vector<std::shared_ptr<UIViewController>>{day, points}) {
    // The screen appears, is covered and appears again before its reply is let in.
    nav()->pushViewController(screen, false);
    nav()->pushViewController(std::make_shared<UIViewController>(), false);
    nav()->popViewControllerAnimated(false);
    ASSERT_TRUE(settle([&] { return day->requestState && (screen == day || !points->dataarray.empty()); }));
    advance(0.5);
    nav()->popViewControllerAnimated(false);
  }
  // One request per screen shows that the second appearance did not ask again. The id checks then
  // show the reply was not added twice.
  EXPECT_EQ(sentTo("/ShowErrorQuestions").size(), 1u);
  EXPECT_EQ(sentTo("/ShowKnowledgePointCategoryErrorSet").size(), 1u);
  std::set<std::string> ids;
  for (const auto& q : day->errortitlearray) ids.insert(stringValue(q.studentexamquestionid));
  EXPECT_EQ(ids.size(), day->errortitlearray.size());
  EXPECT_EQ(day->maintable->numberOfSections(), static_cast<long>(day->errortitlearray.size()));
  std::set<std::string> pointIds;
  for (const auto& p : points->dataarray) pointIds.insert(stringValue(p.knowledgeid));
  EXPECT_EQ(pointIds.size(), points->dataarray.size());
}

// A first load that came to nothing (the server unreachable, or its reply lost after it acted)
// leaves the screen free to ask again: with the server back, its next appearance loads.
TEST_F(ErrorBookScreens, AFirstLoadThatCameToNothingIsAskedAgainWhenTheScreenAppearsAgain) {
  // The proxy sits between the app and the server, so each path can be refused, dropped after
  // forwarding, or let through.
  DroppingProxy proxy(server->port());
  proxy.pointAppAtIt();
  struct Screen {
    const char* path;
    std::function<std::shared_ptr<UIViewController>()> make;
    std::function<bool(const std::shared_ptr<UIViewController>&)> loaded;
  };
  const std::vector<Screen> screens = {
      {"/ShowKnowledgePointCategoryErrorSet",
       [] { return MyEasyErrorKonwLedgeViewController::initWithNibName("MyEasyErrorKonwLedgeViewController"); },
       [](const std::shared_ptr<UIViewController>& vc) {
         return !std::static_pointer_cast<MyEasyErrorKonwLedgeViewController>(vc)->dataarray.empty();
       }},
      {"/ShowKnowledgePointCategory$",
       [] {
         auto screen = MyErrorKnowledgeViewController::initWithNibName("MyErrorKnowledgeViewController");
         screen->error = KpEasyError::initWithDict(Value{{"KnowledgePointCategoryId", "KPC001"}});
         return screen;
       },
       [](const std::shared_ptr<UIViewController>& vc) {
         const Value& data = std::static_pointer_cast<MyErrorKnowledgeViewController>(vc)->datadict;
         return data.is_object() && !data.empty();
       }},
  };
  // Both kinds of failure are tried on both screens. A refusal never reaches the server, while a
  // drop loses the reply after the server has acted.
  for (auto spoil : {&DroppingProxy::refuse, &DroppingProxy::drop}) {
    for (const Screen& s : screens) {
      // The log is cleared so that the wait below sees only this attempt's failure.
      Log::shared().clear();
      (proxy.*spoil)(s.path);
      auto screen = s.make();
      nav()->pushViewController(screen, false);
      ASSERT_TRUE(settle([&] { return Log::shared().contains("post请求失败"); })) << s.path;
      advance(0.5);
      EXPECT_FALSE(s.loaded(screen)) << s.path;
      // With the path forwarded again, covering and uncovering the screen makes it appear anew.
      // That appearance must load within 5.
      proxy.forward(s.path);
      nav()->pushViewController(std::make_shared<UIViewController>(), false);
      nav()->popViewControllerAnimated(false);
      EXPECT_TRUE(settle([&] { return s.loaded(screen); }, 5)) << s.path;
      nav()->popViewControllerAnimated(false);
      NSRunLoop::main().runUntilIdle();
    }
  }
}

// The smaller phone: a long point name wraps within its row, a long analysis scrolls, with the
// video area, up to where the play button can be tapped.
class SmallScreen : public ErrorBookScreens {
 protected:
  // The screen size is set before the base setup, so the app launches at 320 by 480.
  void SetUp() override {
    UIScreen::mainScreen().setSize(CGSizeMake(320, 480));
    ErrorBookScreens::SetUp();
  }
};

TEST_F(SmallScreen, ALongPointNameWrapsAndALongAnalysisScrollsToItsVideo) {
  const std::string name = "一般现在时：第三人称单数动词的变化规则";
  // The data are changed before the screens open, so the first request already returns the long
  // name and analysis.
  dbRun("UPDATE exam_points SET name = '" + name + "' WHERE id = 'KPC001'");
  std::string analysis;
  // Twelve repeats make the analysis long enough to push the video below the screen.
  for (int i = 0; i < 12; ++i) analysis += "主语是第三人称单数时，动词要加 -s 或 -es，如 He gets up at six. ";
  dbRun("UPDATE exam_point_analysis SET analysis = '" + analysis + "' WHERE point_id = 'KPC001'");
  auto points = openPoints();
  ASSERT_TRUE(points);
  std::shared_ptr<UILabel> des;
  for (const auto& cell : points->maintable->visibleCells()) {
    if (auto c = std::dynamic_pointer_cast<MyEasyErrorTableViewCell>(cell); c && c->des->text() == name) des = c->des;
  }
  ASSERT_TRUE(des);
  // The text's needed height fits within the label, so the name is not cut off. The label also
  // ends within 55 of its cell's top.
  EXPECT_LE(des->sizeThatFits(CGSizeMake(des->width(), 1000)).height, des->height());
  EXPECT_LE(CGRectGetMaxY(des->frame()), 55);

  ASSERT_TRUE(driver.tap(UILocator::text(name)));
  advance(0.5);
  ASSERT_TRUE(driver.tap(UILocator::text("知识点解析")));
  advance(0.5);
  auto screen = topAs<MyErrorKnowledgeViewController>();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(settle([&] { return !screen->datadict.is_null(); }));
  advance(0.1);
  EXPECT_LE(screen->knowledgeTitle->sizeThatFits(CGSizeMake(screen->knowledgeTitle->width(), 1000)).height,
            screen->knowledgeTitle->height());
  const CGRect video = screen->videoView->convertRectToView(screen->videoView->bounds(), nullptr);
  ASSERT_GT(CGRectGetMaxY(video), 480);  // below the screen at first
  // Scrolling to the bottom of the content (never to a negative offset) brings the play button
  // into reach.
  screen->scroller->setContentOffset(
      CGPointMake(0, std::max(0.0, screen->scroller->contentSize().height - screen->scroller->height())));
  ASSERT_TRUE(driver.tap(UILocator::label("播放视频")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args["videoId"], "KPV0001");
}
