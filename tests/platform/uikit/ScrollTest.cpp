/*
 * Drives scroll views with the fixture's touch driver and checks where they come to rest: paging,
 * flings, deceleration, animated offsets, the choice between nested scroll views, a swipe on an
 * ancestor, and zoom limits. Recorder is the delegate: it logs drag, deceleration and animation
 * events in order, counts scroll callbacks and supplies the view to zoom. makePager builds a fresh
 * five-page pager in the window for each case. The tests call settle() or advance() to let time
 * pass before they read an offset that is still moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISwipeGestureRecognizer.h"

namespace {

class Recorder : public UIScrollViewDelegate {
 public:
  void scrollViewWillBeginDragging(const std::shared_ptr<UIScrollView>&) override { events.push_back("begin"); }
  void scrollViewDidEndDragging(const std::shared_ptr<UIScrollView>&, bool decelerate) override {
    // The decelerate flag separates a release that will keep moving from one that stops where the
    // finger left it.
    events.push_back(decelerate ? "end+decelerate" : "end");
  }
  void scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) override { events.push_back("stopped"); }
  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<UIScrollView>&) override { events.push_back("animated"); }
  void scrollViewDidScroll(const std::shared_ptr<UIScrollView>&) override { ++scrolls; }
  // Returns null unless a test sets zoomView, so scroll views without one have nothing to zoom.
  std::shared_ptr<UIView> viewForZoomingInScrollView(const std::shared_ptr<UIScrollView>&) override { return zoomView; }
  std::vector<std::string> events;
  int scrolls = 0;
  std::shared_ptr<UIView> zoomView;
};

// What only the scroll view's own pan recogniser may call: a screen holds no key to any of it.
template <class View>
concept ScreenCanDriveTheDrag =
    requires(View& v, UIPanGestureRecognizer& pan) { v.handlePan(pan); } ||
    requires(View& v, UIPanGestureRecognizer& pan) { v.handlePan({}, pan); } ||
    requires(View& v, CGPoint t) { v.shouldBeginDrag(t, nullptr); } ||
    requires(View& v, CGPoint t) { v.shouldBeginDrag({}, t, nullptr); } ||
    requires(View& v) { v.touchDown(); } || requires(View& v) { v.touchDown({}); } ||
    requires(View& v) { v.touchUp(); } || requires(View& v) { v.touchUp({}); };
// Each entry point is tried with and without a leading {} argument. Neither a direct call nor one
// with a default-built key may compile from this file.
static_assert(!ScreenCanDriveTheDrag<UIScrollView>);

class ScrollTest : public ScrollFixture {
 protected:
  // Five pages of 320 x 300.
  std::shared_ptr<UIScrollView> makePager() {
    // The pager is as wide as a page, so page n rests at x = 320 n.
    auto pager = UIScrollView::create(CGRectMake(0, 100, 320, 300));
    pager->pagingEnabled = true;
    pager->setContentSize({320 * 5, 300});
    pager->setDelegate(recorder);
    window->addSubview(pager);
    // Lays out before any drag so that hit-testing finds the pager at its frame.
    window->layoutTree();
    return pager;
  }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollTest, PagingEndsOnAPageAfterDragsAndFlings) {
  struct Case {
    const char* name;
    int fromPage;
    double dx;      // finger movement (negative: to the left)
    double seconds;
    bool hold;      // still before lifting: no fling
    int page;
  };
  // A held drag has no fling, so distance decides: 150 is under half of 320 and stays, while 170
  // turns. A fling turns by its speed, but never by more than one page.
  const Case cases[] = {
      {"slow drag under half a page stays", 0, -150, 0.5, true, 0},
      {"slow drag past half a page turns", 0, -170, 0.5, true, 1},
      {"short fling turns", 1, -60, 0.1, false, 2},
      {"a fling longer than a page turns one page only", 1, -400, 0.1, false, 2},
      {"fling back", 2, 80, 0.1, false, 1},
      {"fling past the first page bounces back", 0, 120, 0.1, false, 0},
      {"fling past the last page bounces back", 4, -120, 0.1, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pager = makePager();
    pager->setContentOffset({320.0 * c.fromPage, 0});
    // The finger starts near the edge opposite to the movement, so the drag has room to travel.
    CGPoint start{c.dx < 0 ? 300.0 : 20.0, 250};
    driver->drag(start, {start.x + c.dx, start.y}, c.seconds, 6, c.hold);
    settle();
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 320.0 * c.page);
    EXPECT_DOUBLE_EQ(pager->contentOffset().y, 0);
    EXPECT_FALSE(pager->isDecelerating());
    // Removing the pager leaves the next case's pager as the only one under the finger.
    pager->removeFromSuperview();
  }
}

TEST_F(ScrollTest, TheDelegateHearsTheDragAndTheDeceleration) {
  auto pager = makePager();
  // Moving 200 points in 0.2 s without holding releases with speed, so the pager is still
  // decelerating when the drag ends.
  driver->drag({300, 250}, {100, 250}, 0.2, 4);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "end+decelerate"}));
  EXPECT_TRUE(pager->isDecelerating());
  int during = recorder->scrolls;
  settle();
  EXPECT_EQ(recorder->events.back(), "stopped");
  EXPECT_GT(recorder->scrolls, during);

  // A drag released exactly on a page boundary does not decelerate.
  recorder->events.clear();
  // The fling above came to rest on page 1, at 320. This held 320-point drag lands exactly on 640,
  // so there is nothing left to decelerate.
  driver->drag({300, 250}, {-20, 250}, 0.5, 8, true);
  settle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "end"}));
  EXPECT_DOUBLE_EQ(pager->contentOffset().x, 640);

  // Animated offsets end with their own callback.
  recorder->events.clear();
  pager->setContentOffset({0, 0}, true);
  // An animated offset has not moved until time passes.
  EXPECT_DOUBLE_EQ(pager->contentOffset().x, 640);
  settle();
  EXPECT_EQ(recorder->events, std::vector<std::string>{"animated"});
  EXPECT_DOUBLE_EQ(pager->contentOffset().x, 0);
}

TEST_F(ScrollTest, FreeScrollingDeceleratesWithinTheContent) {
  auto list = UIScrollView::create(CGRectMake(0, 0, 320, 480));
  list->setContentSize({320, 3000});
  window->addSubview(list);
  // The content is 3000 tall in a 480 view, so the offset can run from 0 to 2520.
  driver->drag({160, 400}, {160, 200}, 0.1, 5);
  EXPECT_TRUE(list->isDecelerating());
  settle();
  EXPECT_GT(list->contentOffset().y, 200);  // carried on after the finger lifted
  EXPECT_LE(list->contentOffset().y, 3000 - 480);
  // A fling towards the top stops at the top edge.
  driver->drag({160, 100}, {160, 450}, 0.05, 5);
  settle();
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
  // A finger that comes down stops the deceleration where it is.
  driver->drag({160, 400}, {160, 100}, 0.05, 5);
  // After 0.1 s the list is still decelerating; the tap must freeze it at this offset.
  advance(0.1);
  double moving = list->contentOffset().y;
  driver->tapAt({160, 240});
  settle();
  EXPECT_DOUBLE_EQ(list->contentOffset().y, moving);
}

// A page turner with a left swipe holds a vertical list, as the exercise pages do.
TEST_F(ScrollTest, ASwipeInsideAVerticalListTurnsOnePageAndAVerticalDragScrolls) {
  int pages = 0;
  auto stage = UIView::create(CGRectMake(0, 0, 320, 480));
  auto swipe = UISwipeGestureRecognizer::withBlock([&](const auto&) { ++pages; });
  swipe->direction = UISwipeGestureRecognizerDirectionLeft;
  stage->addGestureRecognizer(swipe);
  auto list = UIScrollView::create(CGRectMake(0, 64, 320, 416));
  list->setContentSize({320, 2000});
  stage->addSubview(list);
  window->addSubview(stage);

  // The left swipe is recognised by the stage, and the list does not move vertically.
  driver->swipe(SwipeDirection::Left, UILocator::at({160, 240}), 280);
  EXPECT_EQ(pages, 1);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);

  // A held 250-point vertical drag scrolls exactly 250 and triggers no swipe.
  driver->drag({160, 400}, {160, 150}, 0.5, 10, true);
  EXPECT_EQ(pages, 1);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 250);

  // A slow sideways drag is no swipe; nor does the list move sideways.
  driver->drag({300, 300}, {40, 300}, 5.0, 50, true);
  EXPECT_EQ(pages, 1);
  EXPECT_DOUBLE_EQ(list->contentOffset().x, 0);
}

TEST_F(ScrollTest, ADragGoesToTheInnermostScrollViewThatCanScrollThatWay) {
  auto outer = UIScrollView::create(CGRectMake(0, 0, 320, 480));
  outer->setContentSize({320, 1500});
  auto inner = UIScrollView::create(CGRectMake(0, 100, 320, 200));
  inner->pagingEnabled = true;
  inner->setContentSize({960, 200});
  outer->addSubview(inner);
  window->addSubview(outer);

  // The drag starts on the inner pager, which only scrolls sideways, so the outer view takes the
  // 150 points.
  driver->drag({160, 250}, {160, 100}, 0.5, 10, true);  // vertical, starting on the inner one
  EXPECT_DOUBLE_EQ(outer->contentOffset().y, 150);
  EXPECT_DOUBLE_EQ(inner->contentOffset().x, 0);
  outer->setContentOffset({0, 0});
  driver->swipe(SwipeDirection::Left, UILocator::at({160, 200}), 200);
  settle();
  EXPECT_DOUBLE_EQ(inner->contentOffset().x, 320);
  EXPECT_DOUBLE_EQ(outer->contentOffset().y, 0);
  // With scrolling switched off the inner one lets the drag through.
  outer->setContentSize({320, 480});
  outer->alwaysBounceHorizontal = true;
  inner->scrollEnabled = false;
  driver->drag({300, 200}, {200, 200}, 0.5, 10, true);
  EXPECT_DOUBLE_EQ(inner->contentOffset().x, 320);
  settle();
  EXPECT_DOUBLE_EQ(outer->contentOffset().x, 0);  // bounced back
}

TEST_F(ScrollTest, ZoomingScalesTheZoomViewWithinTheLimits) {
  auto sv = UIScrollView::create(CGRectMake(0, 0, 320, 320));
  recorder->zoomView = UIView::create(CGRectMake(0, 0, 320, 320));
  sv->addSubview(recorder->zoomView);
  sv->setDelegate(recorder);
  sv->minimumZoomScale = 1;
  sv->maximumZoomScale = 2;
  window->addSubview(sv);
  // Fitting an 80-point rect into 320 would need scale 4, so it is held to the maximum of 2. The
  // rect's centre, 140 scaled to 280, minus half the 320 view gives the offset 120.
  sv->zoomToRect(CGRectMake(100, 100, 80, 80), true);
  EXPECT_DOUBLE_EQ(sv->zoomScale(), 2.0);
  EXPECT_EQ(sv->contentSize(), (CGSize{640, 640}));
  EXPECT_EQ(recorder->zoomView->frame(), CGRectMake(0, 0, 640, 640));
  EXPECT_EQ(sv->contentOffset(), (CGPoint{120, 120}));
  // 0.5 is held to the minimum of 1, and the offset returns to 0.
  sv->setZoomScale(0.5, false);
  EXPECT_DOUBLE_EQ(sv->zoomScale(), 1.0);
  EXPECT_EQ(sv->contentOffset(), (CGPoint{0, 0}));
}

}  // namespace
