#pragma once
// A small chart view: a line chart (points joined by a line, each point with its value above it)
// or a bar chart (one bar per x label), over a value axis with guide lines. Everything it shows
// comes from its data source when `strokeChart` is called: the x labels, one or more value
// series (as text, drawn as given and read as numbers), a colour per series, the value range,
// an optional highlighted band of values and which guide lines to draw. It draws with Cairo
// into its own bounds and keeps what it was given until the next `strokeChart`. No legend, no
// touches, no animation.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ObjectClass.h"
#include "uikit/UIView.h"

class UIColor;
class ChartView;

enum class ChartStyle { Line = 0, Bar = 1 };

struct ChartRange {
  double max = 0;
  double min = 0;
  bool empty() const { return max <= min; }
};

class ChartViewDataSource {
 public:
  virtual ~ChartViewDataSource() = default;
  virtual std::vector<std::string> chartXLabels(ChartView& chart) = 0;
  // One list of values per series, each as long as the x labels (shorter lists end early).
  virtual std::vector<std::vector<std::string>> chartValueSeries(ChartView& chart) = 0;
  // Series colours in series order; a series without one is drawn grey.
  virtual std::vector<std::shared_ptr<UIColor>> chartSeriesColors(ChartView&) { return {}; }
  // The value axis; an empty range is taken from the values (0 up to their maximum).
  virtual ChartRange chartValueRange(ChartView&) { return {}; }
  // A band of values shaded behind the chart; an empty range shades nothing.
  virtual ChartRange chartHighlightedBand(ChartView&) { return {}; }
  // Whether the horizontal guide line of step `index` (0 = the bottom) is drawn.
  virtual bool chartShowsGuideLineAtIndex(ChartView&, std::size_t index) { return index == 0; }
};

class ChartView : public UIView {
 public:
  OBJECT_CLASS(ChartView)
  ChartView(CGRect frame, const std::shared_ptr<ChartViewDataSource>& dataSource, ChartStyle style);

  ChartStyle style() const { return style_; }
  // Asks the data source again and redraws.
  void strokeChart();

  // What the last `strokeChart` received.
  const std::vector<std::string>& xLabels() const { return xLabels_; }
  const std::vector<std::vector<std::string>>& series() const { return series_; }
  const std::vector<std::shared_ptr<UIColor>>& colors() const { return colors_; }
  ChartRange range() const { return range_; }
  ChartRange band() const { return band_; }
  const std::vector<bool>& guideLines() const { return guides_; }
  // Steps of the value axis (guide lines are drawn at 0 … steps).
  static constexpr std::size_t kSteps = 5;

  // Where a value sits in the plot, and the centre of x slot i (bounds space).
  double yForValue(double value) const;
  double xForIndex(std::size_t index) const;
  CGRect plotRect() const;
  // Labels are thinned out where they would run into each other: every n-th x label (from the
  // first) and every n-th value label is drawn, n being the fewest slots the widest one needs.
  std::size_t xLabelStride() const { return stride(widestXLabel_); }
  std::size_t valueLabelStride() const { return stride(widestValue_); }
  static constexpr double kXLabelFontSize = 10, kValueFontSize = 9;

  void drawRect(CGRect rect) override;

 private:
  std::weak_ptr<ChartViewDataSource> dataSource_;
  ChartStyle style_;
  std::vector<std::string> xLabels_;
  std::vector<std::vector<std::string>> series_;
  std::vector<std::shared_ptr<UIColor>> colors_;
  ChartRange range_, band_;
  std::vector<bool> guides_;
  double widestXLabel_ = 0, widestValue_ = 0;
  std::size_t stride(double labelWidth) const;
};
