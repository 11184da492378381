/*
 * Shows learning statistics: a strip of month buttons above a two-row chart table, with this
 * controller serving both views. Each appearance calls getData, which keeps one request out at a
 * time. reply rebuilds montharray (the months in reply order) and alldata (their day and week
 * series keyed by month name), then selects the first month. Selecting a month sets currentmonth
 * and reloads the charts, which read that month's series from alldata; the chosen month's cell
 * shows its highlighted picture.
 */
#include "errorbook/Kp_StudyCountController.h"

#include <cstdint>

#include "Lib/audio/KpScreenSound.h"
#include "errorbook/KpErrorBookScreens.h"
#include "errorbook/MonthCollectionViewCell.h"
#include "errorbook/StudyCountTableViewCell.h"
#include "network/KpNetwork.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStoryboard.h"
#include "network/KpReply.h"

std::string Kp_StudyCountController::scoreText(const Value& score) {
  return std::to_string(static_cast<std::int32_t>(intValue(score)));
}

void Kp_StudyCountController::viewDidLoad() {
  UIViewController::viewDidLoad();
  auto self = this->self();
  setTitle("学习统计");
  KpErrorBookScreens::setBackButton(self, 32);
  automaticallyAdjustsScrollViewInsets = false;
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  auto background = UIImageView::withImage(UIImage::imageNamed("back_02"));
  background->setFrame(view()->bounds());
  view()->addSubview(background);

  // Both nibs are registered before use: the strip registers the month nib by name just below, and
  // every chart row is loaded from its nib.
  MonthCollectionViewCell::registerNib();
  StudyCountTableViewCell::registerNib();
  auto layout = UICollectionViewFlowLayout::create();
  // Matches the 60 by 30 cell the month nib builds; the 30-high strip holds one line of months.
  layout->itemSize = CGSizeMake(60, 30);
  monthView = UICollectionView::create(CGRectMake(20, 74, screen.width - 40, 30), layout);
  monthView->setBackgroundColor(UIColor::clearColor());
  monthView->registerNib(UINib::nibWithName("MonthCollectionViewCell"), "monthcell");
  monthView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(self));
  monthView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(self));
  view()->addSubview(monthView);

  // Starts at 104, right under the strip (74 + 30).
  chartTable = UITableView::create(CGRectMake(20, 104, screen.width - 40, screen.height - 114));
  chartTable->setTableHeaderView(UIView::create(CGRectZero));
  chartTable->setTableFooterView(UIView::create(CGRectZero));
  chartTable->setBackgroundColor(UIColor::clearColor());
  chartTable->showsHorizontalScrollIndicator = false;
  chartTable->separatorStyle = UITableViewCellSeparatorStyle::None;
  chartTable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
  chartTable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
  view()->addSubview(chartTable);
  // Empty until a reply comes: the chart table has no rows and the strip no items.
  montharray.clear();
  alldata.clear();
}

void Kp_StudyCountController::viewWillAppear(bool animated) {
  UIViewController::viewWillAppear(animated);
  player = KpScreenSound::play("ui_click_in");
  // Asked at every appearance, so coming back from another screen refreshes the figures.
  getData();
}

void Kp_StudyCountController::getData() {
  if (requests_.onItsWay("statistics")) return;
  auto ticket = requests_.start("statistics");
  std::weak_ptr<Kp_StudyCountController> weak = self();
  // Weak capture: a reply that arrives after the controller is gone is dropped.
  KpNetwork::GETWeekWithURL("/Examination/GetLearningStatistics", ticket.guard([weak](const Value& reply) {
    if (auto s = weak.lock()) s->reply(reply);
  }));
}

void Kp_StudyCountController::reply(const Value& reply) {
  // A transport failure (null) or a refusal leaves the months and charts as they were.
  if (reply.is_null() || !KpReply::succeeded(reply, KpReply::Reading::IsOne)) return;
  montharray.clear();
  alldata.clear();
  // Path read: data.learningStatisticsMonthList, each month with a monthTime, an averageScoreList
  // of dayTime and averageScore, and a weekAverageScoreList of weekNo and averageScore.
  const Value& months = valueFor(valueFor(reply, "data"), "learningStatisticsMonthList");
  if (months.is_array()) {
    for (const auto& m : months) {
      const std::string name = KpErrorBookScreens::shown(valueFor(m, "monthTime"));
      MonthData data;
      const Value& days = valueFor(valueFor(m, "averageScoreParameterModel"), "averageScoreList");
      if (days.is_array()) {
        for (const auto& d : days) {
          // Label and score are pushed together, so the i-th label belongs to the i-th value.
          data.allstudytime.push_back(KpErrorBookScreens::shown(valueFor(d, "dayTime")));
          data.allstudyvalue.push_back(scoreText(valueFor(d, "averageScore")));
        }
      }
      const Value& weeks = valueFor(valueFor(m, "weekAverageScoreParameterModel"), "weekAverageScoreList");
      if (weeks.is_array()) {
        for (const auto& w : weeks) {
          data.allweekvalue.push_back(scoreText(valueFor(w, "averageScore")));
          data.allweek.push_back(KpErrorBookScreens::shown(valueFor(w, "weekNo")));
        }
      }
      // Two months with the same monthTime give two buttons but one entry in alldata, the later
      // month's, which both buttons then show.
      montharray.push_back(name);
      alldata[name] = std::move(data);
    }
  }
  monthView->reloadData();
  // Reset to the first month, since the old index could point past a shorter new list.
  currentmonth = 0;
  if (!montharray.empty()) {
    const NSIndexPath first = NSIndexPath::indexPathForItem(0, 0);
    // The programmatic selection is followed by a direct call to the select handler, which marks
    // the first month and draws its charts.
    monthView->selectItemAtIndexPath(first, false, UICollectionViewScrollPositionNone);
    collectionView_didSelectItemAtIndexPath(monthView, first);
  } else {
    // With no months alldata is empty, so the table reloads to zero rows.
    chartTable->reloadData();
  }
}

void Kp_StudyCountController::loadDataWithMonth(int month) {
  currentmonth = month;
  chartTable->reloadData();
}

void Kp_StudyCountController::goBack(const std::shared_ptr<UIButton>&) {
  KpErrorBookScreens::pop(*this);
}

long Kp_StudyCountController::tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) {
  // Two rows, days then weeks, once any month exists; each row is 300 high.
  return alldata.empty() ? 0 : 2;
}

double Kp_StudyCountController::tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) {
  return 300;
}

std::shared_ptr<UITableViewCell> Kp_StudyCountController::tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                                         const NSIndexPath& indexPath) {
  // Each row gets a fresh cell from the nib with no reuse, two cells per reload.
  auto views = UINib::loadNibNamed("StudyCountTableViewCell");
  auto cell = views.empty() ? nullptr : std::dynamic_pointer_cast<StudyCountTableViewCell>(views.front());
  if (!cell) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
  // Stays empty when currentmonth is out of range or its name is missing from alldata, and the
  // charts are then drawn with no points.
  MonthData month;
  if (currentmonth >= 0 && static_cast<std::size_t>(currentmonth) < montharray.size()) {
    const auto it = alldata.find(montharray[static_cast<std::size_t>(currentmonth)]);
    if (it != alldata.end()) month = it->second;
  }
  if (indexPath.row() == 0) {
    cell->title->setText("学习概况");
    cell->chatxtitle = month.allstudytime;
    cell->values = month.allstudyvalue;
    cell->setIsBar(false);
  } else {
    cell->title->setText("测试平均成绩");
    cell->chatxtitle = month.allweek;
    cell->values = month.allweekvalue;
    cell->setIsBar(true);
  }
  cell->loadData();
  return cell;
}

long Kp_StudyCountController::collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) {
  return static_cast<long>(montharray.size());
}

std::shared_ptr<UICollectionViewCell> Kp_StudyCountController::collectionView_cellForItemAtIndexPath(
    const std::shared_ptr<UICollectionView>& cv, const NSIndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MonthCollectionViewCell>(cv->dequeueReusableCellWithReuseIdentifier("monthcell", indexPath));
  // A dequeued cell of another type is answered with a second dequeue for the same item, with no
  // month name set.
  if (!cell) return cv->dequeueReusableCellWithReuseIdentifier("monthcell", indexPath);
  const auto i = static_cast<std::size_t>(indexPath.item());
  cell->monthname->setText(i < montharray.size() ? montharray[i] : std::string());
  // The highlight comes from currentmonth, so a reused cell scrolled into view carries the mark
  // only for the chosen month.
  cell->bgimg->setHighlighted(static_cast<int>(i) == currentmonth);
  return cell;
}

void Kp_StudyCountController::collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                      const NSIndexPath& indexPath) {
  // The month losing the choice loses its highlight, also when no deselection is reported.
  for (const auto& c : cv->visibleCells()) {
    if (auto month = std::dynamic_pointer_cast<MonthCollectionViewCell>(c)) month->bgimg->setHighlighted(false);
  }
  // A month not on screen has no cell here; cellForItem marks it from currentmonth when it scrolls
  // in.
  if (auto cell = std::dynamic_pointer_cast<MonthCollectionViewCell>(cv->cellForItemAtIndexPath(indexPath))) {
    cell->bgimg->setHighlighted(true);
  }
  // For example, tapping the third month sets currentmonth to 2 and reloads both charts.
  loadDataWithMonth(static_cast<int>(indexPath.item()));
}

void Kp_StudyCountController::collectionView_didDeselectItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                        const NSIndexPath& indexPath) {
  // Clears the mark on the month losing the choice when a deselection is reported and its cell is
  // visible.
  if (auto cell = std::dynamic_pointer_cast<MonthCollectionViewCell>(cv->cellForItemAtIndexPath(indexPath))) {
    cell->bgimg->setHighlighted(false);
  }
}
