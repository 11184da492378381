/*
 * Exercises a collection view fed by Items, which acts as both its data source and its flow-layout
 * delegate. The fixture's make() sets the item count, creates the view with a given layout,
 * registers the "cell" class, adds the view to the window and lays it out, so every test starts
 * with cells already built. The tests check flow-layout frames and content size against a table of
 * cases, cell reuse while scrolling and across reloads, and selection by tap versus by code. They
 * also check two cover-flow layouts that scale items by their distance from the middle and snap
 * drags to the item pitch. driver and settle() come from ScrollFixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "coverflow/CoverFlowLayout.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewFlowLayout.h"
#include "uikit/UILabel.h"

namespace {

class Items : public UICollectionViewDataSource, public UICollectionViewDelegateFlowLayout {
 public:
  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) override { return count; }
  // A new label is added to the cell on every call and never removed, so a reused cell keeps its
  // old labels underneath the new one. The reuse test counts on this.
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                             const NSIndexPath& ip) override {
    auto cell = cv->dequeueReusableCellWithReuseIdentifier("cell", ip);
    auto label = UILabel::create(CGRectMake(0, 0, 40, 20));
    label->setText("item " + std::to_string(ip.item()));
    cell->contentView()->addSubview(label);
    return cell;
  }
  void collectionView_didSelectItemAtIndexPath(const std::shared_ptr<UICollectionView>&, const NSIndexPath& ip) override {
    log.push_back("select " + std::to_string(ip.item()));
  }
  void collectionView_didDeselectItemAtIndexPath(const std::shared_ptr<UICollectionView>&, const NSIndexPath& ip) override {
    log.push_back("deselect " + std::to_string(ip.item()));
  }
  std::optional<CGSize> collectionView_sizeForItemAtIndexPath(const std::shared_ptr<UICollectionView>&,
                                                              UICollectionViewLayout&, const NSIndexPath& ip) override {
    if (wideFirst && ip.item() == 0) return CGSize{320, 50};
    // Returning nullopt leaves the layout's own itemSize in force. Only item 0 gets a delegate
    // size, and only when wideFirst is set.
    return std::nullopt;
  }
  long count = 0;
  bool wideFirst = false;
  std::vector<std::string> log;
};

class CollectionTest : public ScrollFixture {
 protected:
  // The count is set before the view is created, so the layout pass at the end already sees it.
  std::shared_ptr<UICollectionView> make(std::shared_ptr<UICollectionViewFlowLayout> layout, CGRect frame, long count) {
    items->count = count;
    auto cv = UICollectionView::create(frame, std::move(layout));
    cv->registerClass<UICollectionViewCell>("cell");
    cv->setDataSource(items);
    cv->setDelegate(items);
    window->addSubview(cv);
    window->layoutTree();
    return cv;
  }
  std::shared_ptr<Items> items = std::make_shared<Items>();
};

TEST_F(CollectionTest, FlowLayoutPlacesItemsInLines) {
  struct Case {
    const char* name;
    CGSize item;
    double line, inter;
    UIEdgeInsets inset;
    UICollectionViewScrollDirection direction;
    long count;
    bool wideFirst;
    std::vector<CGRect> frames;  // of the first items
    CGSize content;
  };
  // Worked example for the second case: a 320 wide line fits four 60 wide items at the 10 minimum
  // spacing (4·60 + 3·10 = 270, while five would need 340). The 80 left over is spread over 3
  // gaps, giving x = 0, 260/3, 520/3 and 260. The last line, with only two items, keeps the
  // minimum spacing: x = 0 and 70, at y = 30 + 10 = 40. The content height is 70.
  const Case cases[] = {
      {"one full-width page per row", {320, 360}, 0, 0, {}, UICollectionViewScrollDirection::Vertical, 3, false,
       {CGRectMake(0, 0, 320, 360), CGRectMake(0, 360, 320, 360), CGRectMake(0, 720, 320, 360)}, {320, 1080}},
      {"full lines spread, the last keeps the minimum", {60, 30}, 10, 10, {}, UICollectionViewScrollDirection::Vertical, 6,
       false,
       {CGRectMake(0, 0, 60, 30), CGRectMake(260.0 / 3 , 0, 60, 30), CGRectMake(520.0 / 3, 0, 60, 30),
        CGRectMake(260, 0, 60, 30), CGRectMake(0, 40, 60, 30), CGRectMake(70, 40, 60, 30)},
       {320, 70}},
      {"insets around the section", {40, 60}, 10, 10, {20, 20, 20, 20}, UICollectionViewScrollDirection::Vertical, 2,
       false, {CGRectMake(20, 20, 40, 60), CGRectMake(70, 20, 40, 60)}, {320, 100}},
      {"horizontal columns spread down the height", {100, 200}, 10, 10, {}, UICollectionViewScrollDirection::Horizontal, 3, false,
       {CGRectMake(0, 0, 100, 200), CGRectMake(0, 280, 100, 200), CGRectMake(110, 0, 100, 200)}, {210, 480}},
      {"the delegate's size for one item", {60, 30}, 10, 10, {}, UICollectionViewScrollDirection::Vertical, 2, true,
       {CGRectMake(0, 0, 320, 50), CGRectMake(0, 60, 60, 30)}, {320, 90}},
  };
  // In the horizontal case, a 480 high column fits two 200 tall items, and the spare 80 opens the
  // gap, putting the second item at y = 280. The next column starts at 100 + 10. In the wide-first
  // case, the 320 × 50 item fills its line, so item 1 drops to 50 + 10 = 60.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = c.item;
    layout->minimumLineSpacing = c.line;
    layout->minimumInteritemSpacing = c.inter;
    layout->sectionInset = c.inset;
    layout->scrollDirection = c.direction;
    items->wideFirst = c.wideFirst;
    auto cv = make(layout, CGRectMake(0, 0, 320, 480), c.count);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      auto a = cv->layoutAttributesForItemAtIndexPath(NSIndexPath(0, static_cast<long>(i)));
      ASSERT_NE(a, nullptr);
      // A near comparison is used because the thirds in the spread case are not exact in double.
      EXPECT_NEAR(a->frame.origin.x, c.frames[i].origin.x, 1e-9) << i;
      EXPECT_NEAR(a->frame.origin.y, c.frames[i].origin.y, 1e-9) << i;
      EXPECT_EQ(a->frame.size, c.frames[i].size) << i;
    }
    EXPECT_EQ(cv->contentSize(), c.content);
    // Removing the view keeps each case's view alone in the window, while items is shared across
    // cases.
    cv->removeFromSuperview();
  }
}

TEST_F(CollectionTest, OnlyVisibleItemsHaveCellsAndReusedCellsKeepTheirSubviews) {
  auto layout = UICollectionViewFlowLayout::create();
  layout->itemSize = {320, 360};
  layout->minimumLineSpacing = 0;
  // The view is 405 tall and the pages are 360, so at offset 0 items 0 and 1 are visible. At
  // offset 1800, item 5 starts at the top and item 6 starts at 2160, which is inside 1800 + 405.
  auto cv = make(layout, CGRectMake(0, 65, 320, 405), 10);
  EXPECT_EQ(cv->visibleCells().size(), 2u);
  auto first = cv->cellForItemAtIndexPath(NSIndexPath(0, 0));
  ASSERT_NE(first, nullptr);
  cv->setContentOffset({0, 360 * 5});
  EXPECT_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, 0)), nullptr);
  EXPECT_EQ(cv->indexPathsForVisibleItems().front(), NSIndexPath(0, 5));
  // The first cell came back for another item with its old label under the new one.
  auto again = cv->cellForItemAtIndexPath(NSIndexPath(0, 5));
  auto other = cv->cellForItemAtIndexPath(NSIndexPath(0, 6));
  // Item 0's cell was reused for item 5 or item 6. It holds its old label plus the new one, hence
  // two subviews.
  EXPECT_TRUE(again == first || other == first);
  EXPECT_EQ(first->contentView()->subviews().size(), 2u);
}

TEST_F(CollectionTest, AReloadGivesEveryItemStillShownItsOwnCell) {
  auto layout = UICollectionViewFlowLayout::create();
  layout->itemSize = {60, 30};
  auto cv = make(layout, CGRectMake(0, 0, 320, 480), 8);
  std::vector<std::shared_ptr<UICollectionViewCell>> before;
  // Eight 60 × 30 items fit in two lines of the 480 high view, so every item has a cell.
  for (long i = 0; i < 8; ++i) before.push_back(cv->cellForItemAtIndexPath(NSIndexPath(0, i)));
  // Twice, as a layout pass may reload again before the cells were shown.
  cv->reloadData();
  cv->reloadData();
  cv->layoutIfNeeded();
  for (long i = 0; i < 8; ++i) EXPECT_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, i)).get(), before[i].get()) << "item " << i;
  // With fewer items the cells of the items gone wait for new ones.
  items->count = 3;
  cv->reloadData();
  cv->layoutIfNeeded();
  // After shrinking to 3 items, those three keep the cells they had before.
  for (long i = 0; i < 3; ++i) EXPECT_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, i)).get(), before[i].get()) << "item " << i;
}

TEST_F(CollectionTest, TapsSelectThroughTheDelegateAndTheProgramDoesNot) {
  auto layout = UICollectionViewFlowLayout::create();
  layout->itemSize = {60, 30};
  auto cv = make(layout, CGRectMake(0, 0, 320, 480), 8);
  // Selecting from code marks the cell selected but does not call the delegate.
  cv->selectItemAtIndexPath(NSIndexPath(0, 2), false, UICollectionViewScrollPositionNone);
  EXPECT_TRUE(items->log.empty());
  EXPECT_TRUE(cv->cellForItemAtIndexPath(NSIndexPath(0, 2))->isSelected());

  ASSERT_TRUE(driver->tap(UILocator::text("item 5")));
  // The tap first deselects the earlier selection and only then selects the tapped item, leaving
  // item 5 as the only selection.
  EXPECT_EQ(items->log, (std::vector<std::string>{"deselect 2", "select 5"}));
  EXPECT_FALSE(cv->cellForItemAtIndexPath(NSIndexPath(0, 2))->isSelected());
  EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<NSIndexPath>{NSIndexPath(0, 5)});
}

// A layout that scales items by their distance from the middle, as a cover flow does.
class CoverFlow : public UICollectionViewFlowLayout {
 public:
  // Cards 200 × 291, 10 apart, scrolling sideways with 60 at either end.
  CoverFlow() {
    itemSize = {200, 291};
    minimumLineSpacing = 10;
    // The insets are top, left, bottom and right. With 60 on the left, the first 200 wide card is
    // centred at 60 + 100 = 160, the middle of the 320 wide view.
    sectionInset = {0, 60, 0, 60};
    scrollDirection = UICollectionViewScrollDirection::Horizontal;
  }
  // Answering true on every bounds change rebuilds the attributes as the view scrolls, so the
  // scale follows the offset.
  bool shouldInvalidateLayoutForBoundsChange(CGRect) override { return true; }
  std::vector<std::shared_ptr<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(CGRect rect) override {
    auto all = UICollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
    auto cv = collectionView();
    double mid = cv->contentOffset().x + cv->bounds().size.width / 2;
    for (auto& a : all) {
      // d is the distance from the visible middle in content coordinates, per 200 points, capped
      // at 1. At offset 0, item 1's centre is 60 + 210 + 100 = 370, which is 210 from the middle
      // at 160. So d = 1 and the scale is 0.7.
      double d = std::min(1.0, std::abs(a->center().x - mid) / 200);
      a->transform = CGAffineTransformMakeScale(1 - 0.3 * d, 1 - 0.3 * d);
    }
    return all;
  }
  CGPoint targetContentOffsetForProposedContentOffset(CGPoint proposed, CGPoint) override {
    // 210 is the pitch (200 + 10). At offset 210·k, item k's centre is 160 + 210·k, which is
    // exactly the middle, so rounding to a multiple of the pitch always rests with a card centred.
    return {std::round(proposed.x / 210) * 210, proposed.y};
  }
};

TEST_F(CollectionTest, ACustomLayoutScalesItemsAndSnapsTheDrag) {
  auto layout = std::make_shared<CoverFlow>();
  auto cv = make(layout, CGRectMake(0, 0, 320, 480), 6);
  EXPECT_DOUBLE_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, 0))->transform().a, 1);
  EXPECT_DOUBLE_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, 1))->transform().a, 0.7);
  // After the drag, the snap brings the offset to 210. That centres item 1, so it returns to full
  // scale.
  driver->drag({300, 200}, {120, 200}, 0.5, 6, true);
  settle();
  EXPECT_DOUBLE_EQ(cv->contentOffset().x, 210);
  EXPECT_DOUBLE_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, 1))->transform().a, 1);
}

TEST_F(CollectionTest, TheCoverFlowShadesItemsByTheirDistanceAtEveryOffset) {
  auto layout = CoverFlowLayout::create();
  layout->itemSize = {200, 291};
  auto cv = make(layout, CGRectMake(0, 0, 320, 480), 6);
  auto expectShade = [&](long item, double scale, double alpha) {
    // Laying out first makes the cell's transform and alpha match the current offset.
    cv->layoutIfNeeded();
    auto cell = cv->cellForItemAtIndexPath(NSIndexPath(0, item));
    ASSERT_TRUE(cell) << "item " << item;
    EXPECT_NEAR(cell->transform().a, scale, 1e-9) << "item " << item;
    EXPECT_NEAR(cell->alpha(), alpha, 1e-9) << "item " << item;
  };
  // The first item in the middle, its neighbour one pitch away; then halfway between them.
  EXPECT_DOUBLE_EQ(cv->cellForItemAtIndexPath(NSIndexPath(0, 0))->center().x, 160);
  expectShade(0, 1, 1);
  expectShade(1, 0.8, 0.6);
  // 105 is half the pitch, so items 0 and 1 are equally far from the middle. Their expected values
  // lie halfway between those at the centre and those one pitch away.
  cv->setContentOffset({105, 0});
  expectShade(0, 0.9, 0.8);
  expectShade(1, 0.9, 0.8);
  // A drag comes to rest with an item in the middle.
  driver->drag({300, 200}, {90, 200}, 0.5, 6, true);
  settle();
  EXPECT_DOUBLE_EQ(std::fmod(cv->contentOffset().x, 210), 0);
  expectShade(std::lround(cv->contentOffset().x / 210), 1, 1);
}

TEST_F(CollectionTest, AnOffsetPastTheFewerItemsOfAReloadComesBackToTheLastOne) {
  auto layout = std::make_shared<CoverFlow>();
  auto cv = make(layout, CGRectMake(0, 0, 320, 480), 6);
  // An offset of 840 centres item 4. With 2 items the content is 60 + 200 + 10 + 200 + 60 = 530
  // wide, so the largest offset is 530 − 320 = 210, which is where the reload leaves it, with item
  // 1 centred.
  cv->setContentOffset({210 * 4, 0});
  items->count = 2;
  cv->reloadData();
  cv->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(cv->contentOffset().x, 210);
  auto last = cv->cellForItemAtIndexPath(NSIndexPath(0, 1));
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->transform().a, 1);
  // An offset inside the content stays where it is.
  cv->setContentOffset({100, 0});
  cv->reloadData();
  cv->layoutIfNeeded();
  // 100 lies within 0 to 210, so the reload does not move it.
  EXPECT_DOUBLE_EQ(cv->contentOffset().x, 100);
}

}  // namespace
