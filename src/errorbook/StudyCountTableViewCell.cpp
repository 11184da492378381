/*
 * Builds the statistics cell in code inside a registered nib factory, then answers the chart's
 * data-source calls from the cell's own fields. The factory makes a fresh cell each time it runs,
 * with a card image, a bold title label and a recorded chart frame, but no chart. `setIsBar`
 * creates the chart in that frame with the cell as its data source, and `loadData` asks it to
 * stroke, so `setIsBar` must run before `loadData`, or nothing is drawn. The chart then reads its
 * labels, its one value series, colours and ranges from the methods below.
 */
#include "errorbook/StudyCountTableViewCell.h"

#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"

void StudyCountTableViewCell::registerNib() {
  // The guard makes repeated calls harmless, so the factory of the first registration is the one
  // that stays.
  if (UINib::hasNib("StudyCountTableViewCell")) return;
  UINib::registerNib("StudyCountTableViewCell", [](const std::shared_ptr<void>&) {
    const double w = UIScreen::mainScreen().bounds().size.width;
    auto cell = std::make_shared<StudyCountTableViewCell>(UITableViewCellStyle::Default, "");
    // Everything is sized from the screen width. On a 375-point screen the cell is 335 wide, the
    // title 305 and the chart 315; the card runs from y 10 to 295 of the 300-point cell.
    cell->setFrame(CGRectMake(0, 0, w - 40, 300));
    cell->setBackgroundColor(UIColor::clearColor());
    cell->selectionStyle = UITableViewCellSelectionStyle::None;
    auto card = UIImageView::withImage(UIImage::imageNamed("006"));
    card->setFrame(CGRectMake(0, 10, w - 40, 285));
    cell->contentView()->addSubview(card);
    cell->title = UILabel::create(CGRectMake(15, 25, w - 70, 30));
    cell->title->setFont(UIFont::boldSystemFontOfSize(16));
    cell->contentView()->addSubview(cell->title);
    // Only the place is recorded here; no chart exists until `setIsBar` creates one in this frame.
    cell->chartFrame = CGRectMake(10, 68, w - 60, 218);
    return std::vector<std::shared_ptr<UIView>>{cell};
  });
}

void StudyCountTableViewCell::setIsBar(bool bar) {
  isBar = bar;
  // Removing the previous chart first means a repeated call replaces the chart instead of stacking
  // a second one in the content view.
  if (mainchat) mainchat->removeFromSuperview();
  mainchat = ChartView::create(chartFrame, std::static_pointer_cast<ChartViewDataSource>(self()),
                               bar ? ChartStyle::Bar : ChartStyle::Line);
  contentView()->addSubview(mainchat);
}

void StudyCountTableViewCell::loadData() {
  if (mainchat) mainchat->strokeChart();
}

std::vector<std::string> StudyCountTableViewCell::chartXLabels(ChartView&) { return chatxtitle; }

// The whole of `values` is wrapped as the single series the chart receives.
std::vector<std::vector<std::string>> StudyCountTableViewCell::chartValueSeries(ChartView&) { return {values}; }

std::vector<std::shared_ptr<UIColor>> StudyCountTableViewCell::chartSeriesColors(ChartView&) {
  return {UIColor::colorWithRed(77 / 255.0, 186 / 255.0, 122 / 255.0, 1),
          UIColor::colorWithRed(245 / 255.0, 94 / 255.0, 78 / 255.0, 1),
          UIColor::colorWithRed(119 / 255.0, 107 / 255.0, 95 / 255.0, 1)};
}

ChartRange StudyCountTableViewCell::chartValueRange(ChartView&) { return {100, 0}; }

// Only bar charts get a band; line charts get an empty {0, 0} range.
ChartRange StudyCountTableViewCell::chartHighlightedBand(ChartView&) { return isBar ? ChartRange{75, 25} : ChartRange{0, 0}; }

// Every index gets a guide line.
bool StudyCountTableViewCell::chartShowsGuideLineAtIndex(ChartView&, std::size_t) { return true; }
