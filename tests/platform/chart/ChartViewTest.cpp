// The chart view draws what its data source answers: a line through the points or one bar per
// label in the series colour, on the value range, over the highlighted band.
#include <gtest/gtest.h>

#include "Pixels.h"
#include "chart/ChartView.h"
#include "render/ViewRenderer.h"
#include "support/TestEnv.h"
#include "uikit/TextLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"

namespace {

const Rgb kGreen{77, 186, 122};
const Rgb kWhite{255, 255, 255};

struct Source : ChartViewDataSource {
  std::vector<std::string> labels{"1", "2", "3", "4"};
  std::vector<std::string> values{"20", "60", "60", "100"};
  ChartRange band{};
  std::vector<std::string> chartXLabels(ChartView&) override { return labels; }
  std::vector<std::vector<std::string>> chartValueSeries(ChartView&) override { return {values}; }
  std::vector<std::shared_ptr<UIColor>> chartSeriesColors(ChartView&) override {
    return {UIColor::colorWithRed(kGreen.r / 255.0, kGreen.g / 255.0, kGreen.b / 255.0, 1)};
  }
  ChartRange chartValueRange(ChartView&) override { return {100, 0}; }
  ChartRange chartHighlightedBand(ChartView&) override { return band; }
  bool chartShowsGuideLineAtIndex(ChartView&, std::size_t) override { return false; }
};

class ChartViewTest : public KpTest {
 protected:
  std::shared_ptr<ChartView> chart(ChartStyle style) {
    auto view = ChartView::create(CGRectMake(0, 0, 300, 218), source, style);
    view->setBackgroundColor(UIColor::whiteColor());
    view->strokeChart();
    return view;
  }
  Picture render(const std::shared_ptr<ChartView>& view) { return Picture(ViewRenderer::renderToSurface(view)); }
  std::shared_ptr<Source> source = std::make_shared<Source>();
};

}  // namespace

TEST_F(ChartViewTest, ALineJoinsThePointsInTheSeriesColour) {
  auto view = chart(ChartStyle::Line);
  EXPECT_EQ(view->xLabels(), source->labels);
  ASSERT_EQ(view->series().size(), 1u);
  const Picture p = render(view);
  // Between the equal second and third values the line is level.
  const double y = view->yForValue(60);
  const double x = (view->xForIndex(1) + view->xForIndex(2)) / 2;
  EXPECT_TRUE(p.at(static_cast<int>(x), static_cast<int>(y)).near(kGreen, 30)) << p.at(static_cast<int>(x), static_cast<int>(y));
  // Well above the line the plot is empty.
  EXPECT_TRUE(p.at(static_cast<int>(x), static_cast<int>(view->yForValue(85))).near(kWhite, 10));
}

TEST_F(ChartViewTest, BarsStandOnTheAxisInTheSeriesColourOverTheBand) {
  source->band = {75, 25};
  auto view = chart(ChartStyle::Bar);
  const Picture p = render(view);
  const int x0 = static_cast<int>(view->xForIndex(0));
  // The first bar (20) reaches from the axis to its value, not above it.
  EXPECT_TRUE(p.at(x0, static_cast<int>(view->yForValue(10))).near(kGreen, 30));
  EXPECT_FALSE(p.at(x0, static_cast<int>(view->yForValue(30))).near(kGreen, 30));
  // Beside the bars, inside the band, the band's shade; outside it, the background.
  const int gap = static_cast<int>((view->xForIndex(0) + view->xForIndex(1)) / 2);
  const Rgb inBand = p.at(gap, static_cast<int>(view->yForValue(50)));
  EXPECT_FALSE(inBand.near(kWhite, 3)) << inBand;
  EXPECT_TRUE(p.at(gap, static_cast<int>(view->yForValue(90))).near(kWhite, 3));
}

TEST_F(ChartViewTest, AnEmptyRangeIsTakenFromTheValues) {
  struct Open : Source {
    ChartRange chartValueRange(ChartView&) override { return {}; }
  };
  auto open = std::make_shared<Open>();
  open->values = {"5", "40"};
  open->labels = {"a", "b"};
  auto view = ChartView::create(CGRectMake(0, 0, 200, 150), open, ChartStyle::Bar);
  view->strokeChart();
  EXPECT_DOUBLE_EQ(view->range().max, 40);
  EXPECT_DOUBLE_EQ(view->range().min, 0);
  EXPECT_DOUBLE_EQ(view->yForValue(40), view->plotRect().origin.y);
}

// A month of days on a phone-wide chart has more labels than room: every n-th is drawn, far
// enough apart that neighbours never run into each other; a few weeks keep every label.
TEST_F(ChartViewTest, CrowdedLabelsAreThinnedOutSoThatNoneOverlaps) {
  std::vector<std::string> days, weeks;
  for (int d = 1; d <= 31; ++d) days.push_back((d < 10 ? "11-0" : "11-") + std::to_string(d));
  for (int w = 1; w <= 5; ++w) weeks.push_back("第" + std::to_string(w) + "周");
  struct Case {
    std::vector<std::string> labels;
    double width;
    bool thinned;
  };
  for (const Case& c : {Case{days, 260, true}, Case{days, 315, true}, Case{weeks, 260, false}}) {
    source->labels = c.labels;
    source->values.assign(c.labels.size(), "100");
    for (auto style : {ChartStyle::Line, ChartStyle::Bar}) {
      auto view = ChartView::create(CGRectMake(0, 0, c.width, 218), source, style);
      view->strokeChart();
      const double slot = view->xForIndex(1) - view->xForIndex(0);
      double widestLabel = 0;
      for (const auto& l : c.labels) {
        widestLabel = std::max(widestLabel, TextLayout::measure(l, UIFont::systemFontOfSize(ChartView::kXLabelFontSize)).width);
      }
      const double value = TextLayout::measure("100", UIFont::systemFontOfSize(ChartView::kValueFontSize)).width;
      SCOPED_TRACE(std::to_string(c.labels.size()) + " labels, width " + std::to_string(c.width));
      EXPECT_GT(static_cast<double>(view->xLabelStride()) * slot, widestLabel);
      EXPECT_GT(static_cast<double>(view->valueLabelStride()) * slot, value);
      EXPECT_EQ(view->xLabelStride() > 1, c.thinned);
    }
  }
}
