#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "pagedflow/PagedFlowView.h"
#include "uikit/UIButton.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIScrollView.h"

namespace {

// Five pages of 160 x 160, each a button titled with its index.
class Pages : public PagedFlowViewDataSource, public PagedFlowViewDelegate {
 public:
  long numberOfPagesInFlowView(const std::shared_ptr<PagedFlowView>&) override { return count; }
  CGSize sizeForPageInFlowView(const std::shared_ptr<PagedFlowView>&) override { return {160, 160}; }
  std::shared_ptr<UIView> flowView_cellForPageAtIndex(const std::shared_ptr<PagedFlowView>& flow, long index) override {
    auto page = flow->dequeueReusableCell();
    if (!page) {
      page = UIView::create(CGRectMake(0, 0, 160, 160));
      ++built;
    }
    auto button = UIButton::create(CGRectMake(0, 0, 160, 160));
    button->setTitle("page " + std::to_string(index), UIControlStateNormal);
    button->addAction([this, index](const auto&) { tapped.push_back(index); }, UIControlEventTouchUpInside);
    page->addSubview(button);
    return page;
  }
  void flowView_didScrollToPage(const std::shared_ptr<PagedFlowView>&, long page) override { told.push_back(page); }

  long count = 5;
  int built = 0;
  std::vector<long> told;
  std::vector<long> tapped;
};

class CarouselTest : public ScrollFixture {
 protected:
  void SetUp() override {
    ScrollFixture::SetUp();
    PagedFlowView::setSettleHandler([this](PagedFlowView&, long page) { settled.push_back(page); });
    flow = PagedFlowView::create(CGRectMake(0, 60, 320, 420));
    flow->minimumPageAlpha = 0.5;
    flow->minimumPageScale = 0.7;
    flow->setDataSource(pages);
    flow->setDelegate(pages);
    control = UIPageControl::create(CGRectMake(0, 440, 320, 20));
    flow->pageControl = control;
    window->addSubview(flow);
    flow->reloadData();
    window->layoutTree();
  }
  void TearDown() override {
    PagedFlowView::setSettleHandler(nullptr);
    ScrollFixture::TearDown();
  }
  void swipe(SwipeDirection d) {
    driver->swipe(d, UILocator::at({160, 270}), 120);
    settle();
  }

  std::shared_ptr<Pages> pages = std::make_shared<Pages>();
  std::shared_ptr<PagedFlowView> flow;
  std::shared_ptr<UIPageControl> control;
  std::vector<long> settled;
};

TEST_F(CarouselTest, SwipesTurnOnePageAndTheDelegateHearsOnlyOfChanges) {
  swipe(SwipeDirection::Left);
  swipe(SwipeDirection::Left);
  EXPECT_EQ(flow->currentPageIndex(), 2);
  EXPECT_EQ(control->currentPage(), 2);
  EXPECT_EQ(pages->told, (std::vector<long>{1, 2}));
  EXPECT_EQ(settled, (std::vector<long>{1, 2}));

  // A short drag that slides back to the same page settles again without a change.
  driver->drag({160, 270}, {110, 270}, 0.5, 5, true);
  settle();
  EXPECT_DOUBLE_EQ(flow->scrollView()->contentOffset().x, 320);
  EXPECT_EQ(pages->told, (std::vector<long>{1, 2}));
  EXPECT_EQ(settled, (std::vector<long>{1, 2, 2}));

  // A drag released exactly on a page does not decelerate: nothing settles and the current
  // page stays as it was until the next deceleration.
  driver->drag({200, 270}, {40, 270}, 0.5, 8, true);
  settle();
  EXPECT_DOUBLE_EQ(flow->scrollView()->contentOffset().x, 480);
  EXPECT_EQ(settled.size(), 3u);
  EXPECT_EQ(flow->currentPageIndex(), 2);

  swipe(SwipeDirection::Right);
  EXPECT_EQ(pages->told, (std::vector<long>{1, 2}));  // back on 2 after 3: no change seen
  EXPECT_EQ(settled.back(), 2);
}

TEST_F(CarouselTest, ScrollToPageIgnoresPagesOutOfRange) {
  for (long bad : {-1L, 5L, 99L}) {
    flow->scrollToPage(bad, false);
    EXPECT_DOUBLE_EQ(flow->scrollView()->contentOffset().x, 0) << bad;
  }
  EXPECT_TRUE(pages->told.empty());
  flow->scrollToPage(3, false);
  flow->scrollToPage(3, false);
  EXPECT_DOUBLE_EQ(flow->scrollView()->contentOffset().x, 480);
  EXPECT_EQ(pages->told, std::vector<long>{3});
  EXPECT_EQ(control->currentPage(), 3);
  EXPECT_TRUE(settled.empty());
}

TEST_F(CarouselTest, SidePagesShrinkAndFadeAndStayTappable) {
  // The middle page and one neighbour each side are on screen; nothing further is built.
  EXPECT_EQ(pages->built, 2);  // page 0 has no left neighbour
  ASSERT_NE(flow->pageViewAtIndex(1), nullptr);
  EXPECT_EQ(flow->pageViewAtIndex(3), nullptr);
  EXPECT_DOUBLE_EQ(flow->pageViewAtIndex(0)->alpha(), 1);
  EXPECT_DOUBLE_EQ(flow->pageViewAtIndex(1)->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(flow->pageViewAtIndex(1)->transform().a, 0.7);

  // Half way between two pages both are half way between the extremes.
  flow->scrollView()->setContentOffset({80, 0});
  EXPECT_DOUBLE_EQ(flow->pageViewAtIndex(0)->alpha(), 0.75);
  EXPECT_DOUBLE_EQ(flow->pageViewAtIndex(1)->transform().a, 0.85);
  flow->scrollView()->setContentOffset({0, 0});

  // The side page's button takes a tap on its visible part.
  driver->tapAt({290, 270});
  EXPECT_EQ(pages->tapped, std::vector<long>{1});
  driver->tapAt({160, 270});
  EXPECT_EQ(pages->tapped, (std::vector<long>{1, 0}));
}

TEST_F(CarouselTest, ReloadAsksAgainAndReusesPages) {
  for (int i = 0; i < 4; ++i) swipe(SwipeDirection::Left);
  EXPECT_EQ(flow->currentPageIndex(), 4);
  EXPECT_LE(pages->built, 4);
  pages->count = 2;
  flow->reloadData();
  EXPECT_EQ(flow->numberOfPages(), 2);
  EXPECT_EQ(flow->currentPageIndex(), 0);
  EXPECT_EQ(control->numberOfPages(), 2);
  EXPECT_DOUBLE_EQ(flow->scrollView()->contentSize().width, 320);
}

}  // namespace
