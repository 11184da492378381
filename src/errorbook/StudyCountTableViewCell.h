#pragma once
// One chart of the learning statistics (nib "StudyCountTableViewCell", a new one for every row):
// its title over a chart view, for which the cell is the data source. `setIsBar` makes the chart
// (line or bar) at the nib's place; `loadData` draws what `chatxtitle` and `values` hold.
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

class StudyCountTableViewCell : public UITableViewCell, public ChartViewDataSource {
 public:
  using UITableViewCell::UITableViewCell;
  OBJECT_CLASS(StudyCountTableViewCell)
  static void registerNib();

  std::shared_ptr<UILabel> title;
  std::shared_ptr<ChartView> mainchat;
  std::vector<std::string> chatxtitle;
  std::vector<std::string> values;
  bool isBar = false;

  void setIsBar(bool bar);
  void loadData();

  std::vector<std::string> chartXLabels(ChartView& chart) override;
  std::vector<std::vector<std::string>> chartValueSeries(ChartView& chart) override;
  std::vector<std::shared_ptr<UIColor>> chartSeriesColors(ChartView& chart) override;
  ChartRange chartValueRange(ChartView& chart) override;
  ChartRange chartHighlightedBand(ChartView& chart) override;
  bool chartShowsGuideLineAtIndex(ChartView& chart, std::size_t index) override;

  // Where the nib puts the chart.
  CGRect chartFrame;
};
