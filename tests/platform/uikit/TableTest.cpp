#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "foundation/Log.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationBar.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIStoryboard.h"
#include "uikit/UISwipeGestureRecognizer.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITableViewHeaderFooterView.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {

// A list of texts: counts the cells it had to make, marks every cell it configures with one
// more label (so a reused cell shows what it kept), and logs what the table tells it.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit Rows(int n) {
    for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(i));
  }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override {
    return static_cast<long>(items.size());
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override {
    auto cell = tv->dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
      cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
      ++built;
    }
    cell->textLabel()->setText(items[static_cast<std::size_t>(ip.row())]);
    if (askVisible) seenVisible.push_back(tv->visibleCells().size());
    auto mark = UILabel::create(CGRectMake(200, 0, 40, 20));
    mark->setTag(77);
    cell->contentView()->addSubview(mark);
    return cell;
  }
  bool tableView_canEditRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return editable; }
  void tableView_commitEditingStyle(const std::shared_ptr<UITableView>& tv, UITableViewCellEditingStyle,
                                    const NSIndexPath& ip) override {
    log.push_back("commit " + std::to_string(ip.row()));
    items.erase(items.begin() + ip.row());
    tv->deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
  }
  bool tableView_canMoveRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override { return movable; }
  void tableView_moveRowAtIndexPath(const std::shared_ptr<UITableView>& tv, const NSIndexPath& from,
                                    const NSIndexPath& to) override {
    // What the table shows at the destination when it tells us.
    auto cell = tv->cellForRowAtIndexPath(to);
    log.push_back("move " + std::to_string(from.row()) + "->" + std::to_string(to.row()) + " showing " +
                  (cell ? cell->textLabel()->text() : "nothing"));
    auto item = items[static_cast<std::size_t>(from.row())];
    items.erase(items.begin() + from.row());
    items.insert(items.begin() + to.row(), item);
  }
  std::string tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                          const NSIndexPath&) override {
    return "移除";
  }
  UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                      const NSIndexPath&) override {
    return editingStyle;
  }
  void tableView_didSelectRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.row()));
  }

  std::vector<std::string> items;
  std::vector<std::string> log;
  int built = 0;
  bool askVisible = false;
  std::vector<std::size_t> seenVisible;
  bool editable = false;
  bool movable = false;
  UITableViewCellEditingStyle editingStyle = UITableViewCellEditingStyle::Delete;
};

class TableTest : public ScrollFixture {
 protected:
  std::shared_ptr<UITableView> makeTable(int rows) {
    data = std::make_shared<Rows>(rows);
    table = UITableView::create(CGRectMake(0, 0, 320, 480));
    table->setDataSource(data);
    table->setDelegate(data);
    window->addSubview(table);
    window->layoutTree();
    return table;
  }
  // The texts of the rows on screen, top to bottom.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (const auto& ip : table->indexPathsForVisibleRows()) out.push_back(table->cellForRowAtIndexPath(ip)->textLabel()->text());
    return out;
  }
  static int marks(const std::shared_ptr<UITableViewCell>& cell) {
    int n = 0;
    for (const auto& v : cell->contentView()->subviews()) n += v->tag() == 77;
    return n;
  }

  std::shared_ptr<Rows> data;
  std::shared_ptr<UITableView> table;
};

TEST_F(TableTest, OnlyVisibleRowsHaveCellsWhileScrollingAThousandRows) {
  makeTable(1000);
  // 480 points of 44-point rows: rows 0 to 10.
  EXPECT_EQ(data->built, 11);
  EXPECT_EQ(table->visibleCells().size(), 11u);
  EXPECT_DOUBLE_EQ(table->contentSize().height, 44000);

  // A finger drag scrolls by the distance moved; a far jump rebuilds nothing new.
  driver->drag({160, 400}, {160, 100}, 0.5, 10, true);
  settle();
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 300);
  table->setContentOffset({0, 20000});
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), NSIndexPath(0, 454));
  EXPECT_EQ(table->visibleCells().size(), 12u);  // 20000 is not on a row boundary
  EXPECT_LE(data->built, 13);
  EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath(0, 0)), nullptr);
  ASSERT_NE(table->cellForRowAtIndexPath(NSIndexPath(0, 460)), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath(0, 460))->textLabel()->text(), "item 460");
}

// A list of days: one 30-point row per section at first, a title header on even sections
// (plain style: 22 points, none on odd ones) and a 10-point footer from the table's queue.
// Counts what the table asks for.
class Days : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit Days(int n) : rows(static_cast<std::size_t>(n), 1) {}
  long numberOfSectionsInTableView(const std::shared_ptr<UITableView>&) override { return static_cast<long>(rows.size()); }
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long s) override {
    return rows[static_cast<std::size_t>(s)];
  }
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath&) override {
    ++heightsAsked;
    return 30;
  }
  double tableView_heightForFooterInSection(const std::shared_ptr<UITableView>&, long) override { return 10; }
  std::string tableView_titleForHeaderInSection(const std::shared_ptr<UITableView>&, long s) override {
    return s % 2 == 0 ? "day " + std::to_string(s) : "";
  }
  std::shared_ptr<UIView> tableView_viewForFooterInSection(const std::shared_ptr<UITableView>& tv, long s) override {
    ++footersAsked;
    auto footer = tv->dequeueReusableHeaderFooterViewWithIdentifier("footer");
    if (!footer) {
      footer = std::make_shared<UITableViewHeaderFooterView>("footer");
      ++footersBuilt;
    }
    footer->setTag(static_cast<int>(s));
    return footer;
  }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& tv,
                                                                   const NSIndexPath& ip) override {
    auto cell = tv->dequeueReusableCellWithIdentifier("cell");
    if (!cell) cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "cell");
    cell->textLabel()->setText("question " + std::to_string(ip.section()));
    return cell;
  }

  std::vector<long> rows;
  int heightsAsked = 0;
  int footersAsked = 0;
  int footersBuilt = 0;
};

TEST_F(TableTest, SectionHeadersAndFootersExistOnlyOnScreenAndComeBackFromTheQueue) {
  auto days = std::make_shared<Days>(1000);
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->setDataSource(days);
  table->setDelegate(days);
  window->addSubview(table);
  window->layoutTree();
  // An even/odd pair of days is 62 + 40 points.
  EXPECT_DOUBLE_EQ(table->contentSize().height, 500 * 102);
  EXPECT_LE(days->footersAsked, 12);
  EXPECT_LT(table->subviews().size(), 40u);

  auto header = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->headerViewForSection(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->textLabel()->text(), "day 0");
  EXPECT_EQ(header->frame(), table->rectForHeaderInSection(0));
  EXPECT_EQ(table->headerViewForSection(1), nullptr);

  // Far down, the days on screen have their own views, where the table says they are, made
  // from the ones that scrolled away.
  table->setContentOffset({0, 51 * 500 - 7});
  table->layoutIfNeeded();
  EXPECT_EQ(table->footerViewForSection(0), nullptr);
  EXPECT_EQ(table->headerViewForSection(0), nullptr);
  for (long s : {500L, 502L}) {
    auto footer = table->footerViewForSection(s);
    ASSERT_NE(footer, nullptr) << s;
    EXPECT_EQ(footer->tag(), s);
    EXPECT_EQ(footer->frame(), table->rectForFooterInSection(s));
    auto title = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(table->headerViewForSection(s));
    ASSERT_NE(title, nullptr) << s;
    EXPECT_EQ(title->textLabel()->text(), "day " + std::to_string(s));
    EXPECT_EQ(title->textLabel()->frame(), title->bounds());
  }
  EXPECT_LE(days->footersBuilt, 13);
  EXPECT_LT(table->subviews().size(), 40u);
  // A row is found by its point far down the list.
  CGRect row = table->rectForRowAtIndexPath(NSIndexPath(501, 0));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, CGRectGetMidY(row)}), NSIndexPath(501, 0));
}

TEST_F(TableTest, RowHeightsAreAskedOnceAndAgainOnlyForWhatAReloadOrUpdateTouches) {
  auto days = std::make_shared<Days>(200);
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->setDataSource(days);
  table->setDelegate(days);
  window->addSubview(table);
  window->layoutTree();
  EXPECT_EQ(days->heightsAsked, 200);
  table->setContentOffset({0, 5000});
  table->layoutIfNeeded();
  EXPECT_EQ(days->heightsAsked, 200);

  // A row inserted on screen: its section is asked again, and the footers below it move.
  days->rows[100] = 2;
  table->insertRowsAtIndexPaths({NSIndexPath(100, 1)}, UITableViewRowAnimation::None);
  EXPECT_EQ(days->heightsAsked, 202);
  EXPECT_DOUBLE_EQ(table->contentSize().height, 100 * 102 + 30);
  for (long s = 99; s <= 103; ++s) {
    if (auto footer = table->footerViewForSection(s)) {
      EXPECT_EQ(footer->frame(), table->rectForFooterInSection(s)) << s;
    }
  }
  table->reloadRowsAtIndexPaths({NSIndexPath(3, 0)}, UITableViewRowAnimation::None);
  EXPECT_EQ(days->heightsAsked, 203);
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(days->heightsAsked, 404);
}

// The same days with rows of their own heights: 30, 50 or 70 points by section.
class TallDays : public Days {
 public:
  using Days::Days;
  double tableView_heightForRowAtIndexPath(const std::shared_ptr<UITableView>&, const NSIndexPath& ip) override {
    ++heightsAsked;
    return 30 + 20.0 * static_cast<double>(ip.section() % 3);
  }
};

TEST_F(TableTest, WithAnEstimateRowsAreAskedForTheirHeightAsTheyComeOnScreenAndSitAsWithout) {
  auto makeOn = [&](const std::shared_ptr<TallDays>& days, double estimate, double x) {
    auto t = UITableView::create(CGRectMake(x, 0, 160, 480));
    t->estimatedRowHeight = estimate;
    t->setDataSource(days);
    t->setDelegate(days);
    window->addSubview(t);
    return t;
  };
  auto days = std::make_shared<TallDays>(2000), plain = std::make_shared<TallDays>(2000);
  table = makeOn(days, 30, 0);
  auto exact = makeOn(plain, 0, 160);
  window->layoutTree();
  EXPECT_EQ(plain->heightsAsked, 2000);
  EXPECT_LT(days->heightsAsked, 20);
  // Row by row and edge by edge the estimated table shows what the measured one shows.
  auto sameOnScreen = [&](const std::string& where) {
    const auto rows = table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty()) << where;
    EXPECT_EQ(rows, exact->indexPathsForVisibleRows()) << where;
    for (const auto& ip : rows) {
      const CGRect r = table->cellForRowAtIndexPath(ip)->frame();
      EXPECT_EQ(r, exact->rectForRowAtIndexPath(ip)) << where << " row of section " << ip.section();
      EXPECT_EQ(r.size.height, 30 + 20.0 * static_cast<double>(ip.section() % 3)) << where;
      if (auto footer = table->footerViewForSection(ip.section())) {
        EXPECT_EQ(footer->frame(), exact->rectForFooterInSection(ip.section())) << where;
      }
    }
  };
  sameOnScreen("first screen");
  EXPECT_LT(table->contentSize().height, exact->contentSize().height);
  for (double y = 100; y <= 6000; y += 100) {
    table->setContentOffset({0, y});
    exact->setContentOffset({0, y});
    table->layoutIfNeeded();
    exact->layoutIfNeeded();
    sameOnScreen("at " + std::to_string(y));
  }
  EXPECT_LT(days->heightsAsked, 200);

  // A row asked about far down has its own height; the table ends where the measured one does
  // once every row has been asked.
  EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath(1900, 0)).size.height, 50);
  for (long s = 0; s < 2000; ++s) table->rectForRowAtIndexPath(NSIndexPath(s, 0));
  EXPECT_EQ(days->heightsAsked, 2000);
  EXPECT_DOUBLE_EQ(table->contentSize().height, exact->contentSize().height);

  // A row inserted on screen is asked when it shows; the rows around it keep their heights.
  days->rows[40] = plain->rows[40] = 2;
  const double near = exact->rectForRowAtIndexPath(NSIndexPath(40, 0)).origin.y - 100;
  table->setContentOffset({0, near});
  exact->setContentOffset({0, near});
  table->insertRowsAtIndexPaths({NSIndexPath(40, 1)}, UITableViewRowAnimation::None);
  exact->insertRowsAtIndexPaths({NSIndexPath(40, 1)}, UITableViewRowAnimation::None);
  sameOnScreen("after the insert");
  EXPECT_EQ(days->heightsAsked, 2002);

  // A reload forgets the heights and asks only for the rows on screen again.
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_LT(days->heightsAsked, 2002 + 20);
  exact->removeFromSuperview();
}

TEST_F(TableTest, RowsMeasuredComingOnScreenPlaceTheLaterSectionsOnceAPass) {
  // Every row is taller than the estimate, so each row measured moves all the sections after it.
  auto days = std::make_shared<TallDays>(4000);
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->estimatedRowHeight = 10;
  table->setDataSource(days);
  table->setDelegate(days);
  window->addSubview(table);
  window->layoutTree();
  for (double y : {20000.0, 45000.0}) {
    const int asked = days->heightsAsked;
    const auto before = UITableView::sectionsStacked();
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
    ASSERT_GT(days->heightsAsked - asked, 10) << y;
    // One pass measures the rows on screen, then the sections after the first are placed once.
    EXPECT_LE(UITableView::sectionsStacked() - before, 4000u) << y;
  }
}

TEST_F(TableTest, ReusedCellsKeepTheirOldSubviews) {
  makeTable(100);
  auto first = table->cellForRowAtIndexPath(NSIndexPath(0, 0));
  EXPECT_EQ(marks(first), 1);
  table->setContentOffset({0, 44 * 50});
  table->setContentOffset({0, 0});
  // Every cell on screen came back from the pool and got one more mark on top of its old one.
  for (const auto& cell : table->visibleCells()) EXPECT_GE(marks(cell), 2);
  table->reloadData();
  window->layoutTree();
  EXPECT_EQ(data->built, 11);
  EXPECT_GE(marks(table->cellForRowAtIndexPath(NSIndexPath(0, 0))), 3);
}

TEST_F(TableTest, ADataSourceMayAskForTheVisibleCellsWhileMakingOne) {
  data = std::make_shared<Rows>(3);
  data->askVisible = true;
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->setDataSource(data);
  window->addSubview(table);
  window->layoutTree();
  EXPECT_EQ(data->seenVisible, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(table->visibleCells().size(), 3u);
}

TEST_F(TableTest, DequeueIsNullUntilSomethingIsReusableOrRegistered) {
  auto tv = UITableView::create(CGRectMake(0, 0, 320, 480));
  EXPECT_EQ(tv->dequeueReusableCellWithIdentifier("CELL"), nullptr);
  UINib::registerNib("ScrollTestCell", [](const std::shared_ptr<void>&) {
    std::vector<std::shared_ptr<UIView>> top{UIView::create(), std::make_shared<UITableViewCell>()};
    return top;
  });
  tv->registerNib(UINib::nibWithName("ScrollTestCell"), "CELL");
  auto cell = tv->dequeueReusableCellWithIdentifier("CELL");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->reuseIdentifier(), "CELL");
  EXPECT_EQ(tv->dequeueReusableCellWithIdentifier("other", NSIndexPath(0, 0)), nullptr);
  EXPECT_TRUE(Log::shared().contains("unable to dequeue a cell with identifier \"other\""));
}

// A menu row whose content starts 50 points in, whatever frame it is given.
class IndentedCell : public UITableViewCell {
 public:
  using UITableViewCell::UITableViewCell;
  void setFrame(CGRect f) override {
    f.origin.x = 50;
    UITableViewCell::setFrame(f);
  }
};

class IndentedRows : public Rows {
 public:
  IndentedRows() : Rows(6) {}
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>&,
                                                                   const NSIndexPath& ip) override {
    auto cell = std::make_shared<IndentedCell>(UITableViewCellStyle::Default, "");
    cell->textLabel()->setText(items[static_cast<std::size_t>(ip.row())]);
    return cell;
  }
};

TEST_F(TableTest, ACellsOwnSetFrameDecidesWhereItSits) {
  auto rows = std::make_shared<IndentedRows>();
  auto tv = UITableView::create(CGRectMake(0, 119, 320, 361));
  tv->rowHeight = 45;
  tv->setDataSource(rows);
  tv->setDelegate(rows);
  window->addSubview(tv);
  window->layoutTree();
  auto cell = tv->cellForRowAtIndexPath(NSIndexPath(0, 2));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->frame(), CGRectMake(50, 90, 320, 45));
  // A tap still finds the row.
  ASSERT_TRUE(driver->tap(UILocator::text("item 2")));
  EXPECT_EQ(rows->log, std::vector<std::string>{"select 2"});
}

TEST_F(TableTest, DeleteWithAWrongRowCountIsReportedAndTheTableFollowsTheData) {
  makeTable(5);
  // The data still has five rows: the update is refused, logged, and the table stays whole.
  table->deleteRowsAtIndexPaths({NSIndexPath(0, 1)}, UITableViewRowAnimation::Automatic);
  EXPECT_NE(table->lastUpdateError().find("invalid number of rows in section 0"), std::string::npos);
  EXPECT_TRUE(Log::shared().contains("Invalid update"));
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3", "item 4"}));

  // Data removed after the table was told: still refused, and the table shows the data as it is.
  data->items.erase(data->items.begin() + 3, data->items.end());
  table->deleteRowsAtIndexPaths({NSIndexPath(0, 0)}, UITableViewRowAnimation::Automatic);
  EXPECT_FALSE(table->lastUpdateError().empty());
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 0", "item 1", "item 2"}));

  // A matching update is applied, the rows below move up.
  data->items.erase(data->items.begin());
  table->deleteRowsAtIndexPaths({NSIndexPath(0, 0)}, UITableViewRowAnimation::Automatic);
  EXPECT_EQ(table->lastUpdateError(), "");
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 1", "item 2"}));
  EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath(NSIndexPath(0, 1))->frame().origin.y, 44);
}

TEST_F(TableTest, SwipeLeftOnAnEditableRowOffersTheDeleteButton) {
  makeTable(5);
  data->editable = true;
  table->scrollEnabled = false;
  ASSERT_TRUE(driver->swipe(SwipeDirection::Left, UILocator::text("item 2")));
  ASSERT_TRUE(driver->hasText("移除"));
  // A tap elsewhere only puts the button away; a second swipe and a tap on it deletes.
  driver->tap(UILocator::text("item 4"));
  EXPECT_FALSE(driver->hasText("移除"));
  EXPECT_TRUE(data->log.empty());
  driver->swipe(SwipeDirection::Left, UILocator::text("item 2"));
  ASSERT_TRUE(driver->tap(UILocator::text("移除")));
  EXPECT_EQ(data->log, std::vector<std::string>{"commit 2"});
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 0", "item 1", "item 3", "item 4"}));
}

TEST_F(TableTest, InEditingModeTheDeleteControlAsksForConfirmation) {
  makeTable(3);
  data->editable = true;
  table->setEditing(true, false);
  window->layoutTree();
  auto cell = table->cellForRowAtIndexPath(NSIndexPath(0, 1));
  EXPECT_DOUBLE_EQ(cell->contentView()->frame().origin.x, UITableViewCell::kEditControlWidth);
  auto controls = driver->findAll(UILocator::className("UITableViewCellEditControl"));
  ASSERT_EQ(controls.size(), 3u);
  driver->tap(controls[1]);
  EXPECT_TRUE(data->log.empty());
  ASSERT_TRUE(driver->tap(UILocator::text("移除")));
  EXPECT_EQ(data->log, std::vector<std::string>{"commit 1"});
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 0", "item 2"}));
  // Leaving editing mode takes the controls away.
  table->setEditing(false, false);
  EXPECT_TRUE(driver->findAll(UILocator::className("UITableViewCellEditControl")).empty());
}

TEST_F(TableTest, SwipeOnARowThatCannotBeDeletedGoesToTheAncestorsSwipe) {
  int swipes = 0;
  auto stage = UIView::create(CGRectMake(0, 0, 320, 480));
  auto swipe = UISwipeGestureRecognizer::withBlock([&](const auto&) { ++swipes; });
  swipe->direction = UISwipeGestureRecognizerDirectionLeft;
  stage->addGestureRecognizer(swipe);
  window->addSubview(stage);
  data = std::make_shared<Rows>(5);
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->setDataSource(data);
  table->setDelegate(data);
  stage->addSubview(table);
  window->layoutTree();

  driver->swipe(SwipeDirection::Left, UILocator::text("item 1"));
  EXPECT_EQ(swipes, 1);
  data->editable = true;
  driver->swipe(SwipeDirection::Left, UILocator::text("item 1"));
  EXPECT_EQ(swipes, 1);
  EXPECT_TRUE(driver->hasText("移除"));
}

TEST_F(TableTest, DraggingAReorderHandleMovesTheRowBeforeTellingTheDataSource) {
  makeTable(4);
  data->movable = true;
  data->editingStyle = UITableViewCellEditingStyle::None;
  EXPECT_EQ(driver->findAll(UILocator::className("UITableViewCellReorderControl")).size(), 0u);
  table->setEditing(true, true);
  window->layoutTree();
  auto handles = driver->findAll(UILocator::className("UITableViewCellReorderControl"));
  ASSERT_EQ(handles.size(), 4u);
  // Editing style none: no delete control and no indentation.
  auto cell0 = table->cellForRowAtIndexPath(NSIndexPath(0, 0));
  EXPECT_DOUBLE_EQ(cell0->contentView()->frame().origin.x, 0);

  CGRect grip = driver->visibleRect(cell0->reorderControl());
  CGPoint start{CGRectGetMidX(grip), CGRectGetMidY(grip)};
  // Dropped where it was: nothing to tell.
  driver->drag(start, {start.x, start.y + 8}, 0.3, 3, true);
  EXPECT_TRUE(data->log.empty());
  // Dragged below the third row: the first row becomes the third.
  driver->drag(start, {start.x, start.y + 2 * 44 + 10}, 0.5, 10, true);
  EXPECT_EQ(data->log, std::vector<std::string>{"move 0->2 showing item 0"});
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 1", "item 2", "item 0", "item 3"}));
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);  // the list itself did not scroll

  // A move back by the program restores the order without telling the data source.
  table->moveRowAtIndexPath(NSIndexPath(0, 2), NSIndexPath(0, 0));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3"}));
  EXPECT_EQ(data->log.size(), 1u);
}

// Any row reaches any place, the very top and the very bottom included: a row held past either
// end is clamped with its middle on the end row's, and that counts as reached.
TEST_F(TableTest, ADraggedRowLandsWhereItWasDroppedAtBothEnds) {
  struct Case {
    long from, to;
    double by;  // how far the grip is dragged, in points
  };
  const Case cases[] = {
      {1, 0, -300}, {3, 0, -300}, {0, 3, 300}, {2, 3, 300},
      {1, 0, -44},  {0, 3, 3 * 44}, {3, 1, -(2 * 44 + 10)}, {0, 2, 2 * 44 + 10}, {2, 1, -(44 + 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.by));
    if (table) table->removeFromSuperview();
    makeTable(4);
    data->movable = true;
    data->editingStyle = UITableViewCellEditingStyle::None;
    table->setEditing(true, false);
    window->layoutTree();
    auto cell = table->cellForRowAtIndexPath(NSIndexPath(0, c.from));
    ASSERT_TRUE(cell && cell->reorderControl());
    const CGRect grip = driver->visibleRect(cell->reorderControl());
    const CGPoint start{CGRectGetMidX(grip), CGRectGetMidY(grip)};
    driver->drag(start, {start.x, start.y + c.by}, 0.5, 10, true);
    std::vector<std::string> expected = {"item 0", "item 1", "item 2", "item 3"};
    const std::string moved = expected[static_cast<std::size_t>(c.from)];
    expected.erase(expected.begin() + c.from);
    expected.insert(expected.begin() + c.to, moved);
    EXPECT_EQ(data->log, std::vector<std::string>{"move " + std::to_string(c.from) + "->" + std::to_string(c.to) +
                                                  " showing " + moved});
    EXPECT_EQ(data->items, expected);
    EXPECT_EQ(shownTexts(), expected);
  }
}

// A list that is a pushed screen's first subview starts below a translucent navigation bar
// shown over it, unless the screen turns the adjustment off; an inset the screen set stays.
TEST_F(TableTest, AListUnderATranslucentBarIsInsetByTheBar) {
  struct Case {
    const char* what;
    bool translucent, barHidden, adjusts, listFirst;
    double inset;  // the list's top inset
    double firstRowY;  // in the window
  };
  const Case cases[] = {
      {"translucent bar", true, false, true, true, 64, 40 + 64},
      {"opaque bar: the view starts below it", false, false, true, true, 0, 64 + 40},
      {"adjustment off", true, false, false, true, 0, 40},
      {"bar hidden", true, true, true, true, 0, 40},
      {"list not the first subview", true, false, true, false, 0, 40},
  };
  for (const auto& c : cases) {
    auto nav = UINavigationController::initWithRootViewController(UIViewController::create());
    window->setRootViewController(nav);
    nav->navigationBar()->translucent = c.translucent;
    nav->setNavigationBarHidden(c.barHidden);
    auto screen = UIViewController::create();
    screen->automaticallyAdjustsScrollViewInsets = c.adjusts;
    if (!c.listFirst) screen->view()->addSubview(UIView::create(CGRectMake(0, 0, 10, 10)));
    data = std::make_shared<Rows>(30);
    table = UITableView::create(CGRectMake(10, 40, 300, 400));
    table->setDataSource(data);
    screen->view()->addSubview(table);
    nav->pushViewController(screen, false);
    window->layoutTree();
    EXPECT_DOUBLE_EQ(table->contentInset().top, c.inset) << c.what;
    auto first = table->cellForRowAtIndexPath(NSIndexPath(0, 0));
    ASSERT_TRUE(first) << c.what;
    EXPECT_DOUBLE_EQ(first->convertRectToView(first->bounds(), nullptr).origin.y, c.firstRowY) << c.what;
  }

  // The screen's own inset stays under the bar's, and a list scrolled down stays where it is
  // when the bar turns opaque.
  auto nav = UINavigationController::initWithRootViewController(UIViewController::create());
  window->setRootViewController(nav);
  auto screen = UIViewController::create();
  table = UITableView::create(CGRectMake(0, 0, 320, 480));
  table->setDataSource(data);
  table->setContentInset({10, 0, 0, 0});
  table->setContentOffset({0, -10});  // resting at its top
  screen->view()->addSubview(table);
  nav->pushViewController(screen, false);
  window->layoutTree();
  EXPECT_DOUBLE_EQ(table->contentInset().top, 74);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, -74);
  table->setContentOffset({0, 200});
  nav->navigationBar()->translucent = false;
  nav->layoutContent();
  EXPECT_DOUBLE_EQ(table->contentInset().top, 10);
  EXPECT_DOUBLE_EQ(table->contentOffset().y, 200);
}

TEST_F(TableTest, ATapOnARowUnderAnAncestorsTapRecogniser) {
  struct Case {
    bool cancelsTouches;
    bool rowSelected;
  };
  for (auto c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.cancelsTouches);
    auto stage = UIView::create(CGRectMake(0, 0, 320, 480));
    int taps = 0;
    auto tap = UITapGestureRecognizer::withBlock([&](const auto&) { ++taps; });
    tap->cancelsTouchesInView = c.cancelsTouches;
    stage->addGestureRecognizer(tap);
    window->addSubview(stage);
    data = std::make_shared<Rows>(3);
    table = UITableView::create(CGRectMake(0, 0, 320, 480));
    table->setDataSource(data);
    table->setDelegate(data);
    stage->addSubview(table);
    window->layoutTree();
    // A recogniser's delegate sees the row's content view as the touched view.
    EXPECT_EQ(window->hitTest({300, 66}, nullptr)->className(), "UITableViewCellContentView");
    driver->tap(UILocator::text("item 1"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(data->log.size(), c.rowSelected ? 1u : 0u);
    EXPECT_EQ(table->indexPathForSelectedRow().has_value(), c.rowSelected);
    stage->removeFromSuperview();
  }
}

}  // namespace
