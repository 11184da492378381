// The learning statistics: month buttons, the two charts of the chosen month, a repeated
// appearance and a pupil without months.
#include "ErrorBookFixture.h"

#include "errorbook/Kp_StudyCountController.h"
#include "errorbook/MonthCollectionViewCell.h"
#include "errorbook/StudyCountTableViewCell.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"

// Each test reaches the learning statistics screen through the fixture's menu and then reads the
// screen's month list, month collection and chart table directly.
class Statistics : public ErrorBookTest {
 protected:
  // Opens the screen and waits until a request to /GetLearningStatistics has been seen and the
  // months are filled. If the top controller is not a Kp_StudyCountController, it returns null
  // without waiting, so callers must check the result.
  std::shared_ptr<Kp_StudyCountController> open() {
    openMenuRow("学习统计");
    auto screen = topAs<Kp_StudyCountController>();
    if (screen) {
      EXPECT_TRUE(settle([&] { return !sentTo("/GetLearningStatistics").empty() && !screen->montharray.empty(); }));
    }
    advance(0.2);
    return screen;
  }
  // Returns null when the collection view has no MonthCollectionViewCell at item i of section 0.
  static std::shared_ptr<MonthCollectionViewCell> month(const std::shared_ptr<Kp_StudyCountController>& s, long i) {
    return std::dynamic_pointer_cast<MonthCollectionViewCell>(
        s->monthView->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)));
  }
  static std::shared_ptr<StudyCountTableViewCell> chart(const std::shared_ptr<Kp_StudyCountController>& s, long row) {
    // Lays the table out first, so its rows exist before a cell is asked for.
    s->chartTable->layoutIfNeeded();
    return std::dynamic_pointer_cast<StudyCountTableViewCell>(s->chartTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
  }
};

TEST_F(Statistics, MonthsNewestFirstAndTappingAMonthRedrawsBothCharts) {
  auto s = open();
  ASSERT_TRUE(s);
  // The seeded months, and the month of the attempts the exam sample submits today.
  ASSERT_GE(s->montharray.size(), 3u);
  // The list runs newest first, so the oldest seeded month sits at the back and index 0 starts
  // highlighted.
  EXPECT_EQ(s->montharray.back(), "2026-09");
  // When "2026-11" is missing, std::find returns end and nov equals the size. The ASSERT_LT
  // catches that case, and ASSERT_GE 1 makes the tap land on a month other than the one already
  // chosen.
  const long nov = std::find(s->montharray.begin(), s->montharray.end(), "2026-11") - s->montharray.begin();
  ASSERT_LT(nov, static_cast<long>(s->montharray.size()));
  ASSERT_GE(nov, 1);
  EXPECT_TRUE(month(s, 0)->bgimg->isHighlighted());
  EXPECT_EQ(month(s, 0)->monthname->text(), s->montharray[0]);
  // The table has two rows: the line chart of the overview and the bar chart of test averages.
  EXPECT_EQ(s->chartTable->numberOfRowsInSection(0), 2);

  ASSERT_TRUE(driver.tap(month(s, nov)));
  advance(0.2);
  EXPECT_EQ(s->currentmonth, nov);
  EXPECT_TRUE(month(s, nov)->bgimg->isHighlighted());
  EXPECT_FALSE(month(s, 0)->bgimg->isHighlighted());
  auto line = chart(s, 0), bars = chart(s, 1);
  ASSERT_TRUE(line && bars);
  EXPECT_EQ(line->title->text(), "学习概况");
  EXPECT_EQ(line->mainchat->style(), ChartStyle::Line);
  EXPECT_EQ(line->mainchat->xLabels(), (std::vector<std::string>{"11-03", "11-17"}));
  EXPECT_EQ(line->mainchat->series(), (std::vector<std::vector<std::string>>{s->alldata["2026-11"].allstudyvalue}));
  EXPECT_EQ(bars->title->text(), "测试平均成绩");
  EXPECT_EQ(bars->mainchat->style(), ChartStyle::Bar);
  EXPECT_EQ(bars->mainchat->xLabels(), (std::vector<std::string>{"第1周", "第3周"}));
  // What the cells answer their charts.
  EXPECT_EQ(line->mainchat->range().max, 100);
  EXPECT_EQ(line->mainchat->range().min, 0);
  EXPECT_TRUE(line->mainchat->band().empty());
  EXPECT_EQ(bars->mainchat->band().min, 25);
  EXPECT_EQ(bars->mainchat->band().max, 75);
  ASSERT_EQ(line->mainchat->colors().size(), 3u);
  // 186/255 is about 0.729. The tolerance allows for the colour being held as a fraction.
  EXPECT_NEAR(line->mainchat->colors()[0]->green(), 186 / 255.0, 1e-9);
  // This loop passes trivially if guideLines() is empty.
  for (bool g : bars->mainchat->guideLines()) EXPECT_TRUE(g);
}

TEST_F(Statistics, ScoresAreChartedAsTheirIntegerReading) {
  struct Case {
    Value score;
    const char* text;
  };
  // Scores are cut to their integer part, not rounded: 87.6 gives "87". The string "66.6" is read
  // as a number, and null gives "0".
  for (const Case& c : {Case{92.5, "92"}, Case{87.6, "87"}, Case{100, "100"}, Case{"66.6", "66"}, Case{nullptr, "0"}}) {
    EXPECT_EQ(Kp_StudyCountController::scoreText(c.score), c.text) << c.score.dump();
  }
}

TEST_F(Statistics, AReplyWhileTheScreenReappearsReplacesTheMonths) {
  auto s = Kp_StudyCountController::create();
  // Pushing a second controller and popping it makes s appear again without going through the
  // menu.
  nav()->pushViewController(s, false);
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  nav()->popViewControllerAnimated(false);
  ASSERT_TRUE(settle([&] { return !s->montharray.empty(); }));
  const auto first = s->montharray;
  // Another appearance asks again; the months are replaced, not appended.
  nav()->pushViewController(std::make_shared<UIViewController>(), false);
  nav()->popViewControllerAnimated(false);
  // Waits for the second request, then advance(1) lets its reply land before the comparison.
  ASSERT_TRUE(settle([&] { return sentTo("/GetLearningStatistics").size() == 2; }));
  advance(1);
  EXPECT_EQ(s->montharray, first);
  EXPECT_EQ(s->currentmonth, 0);
}

TEST_F(Statistics, APupilWithoutSubmittedTestsSeesNoMonthsAndNoCharts) {
  // Marks every attempt of user 1001 as unsubmitted, so the reply carries no months.
  dbRun("UPDATE exam_attempts SET submitted = 0 WHERE user_id = 1001");
  openMenuRow("学习统计");
  auto s = topAs<Kp_StudyCountController>();
  ASSERT_TRUE(s);
  // Waits only for the request, because the months never fill in this case.
  ASSERT_TRUE(settle([&] { return !sentTo("/GetLearningStatistics").empty(); }));
  advance(1);
  EXPECT_TRUE(s->montharray.empty());
  EXPECT_EQ(s->monthView->numberOfItemsInSection(0), 0);
  EXPECT_EQ(s->chartTable->numberOfRowsInSection(0), 0);
}
