// One scroll step of 100 class cards (200 x 291, a picture, a title and three buttons each): the
// offset moves by 7 points, the collection view lays its cards out and the window is drawn. The
// cover flow (cards scaled and faded by their distance from the middle, its layout asked again
// on every step) beside the plain horizontal flow layout with the same cards. Frame budget:
// 8 ms a step, and the cover flow within twice the plain layout.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "coverflow/CoverFlowLayout.h"
#include "foundation/Clock.h"
#include "foundation/NSRunLoop.h"
#include "render/ViewRenderer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UICollectionView.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIWindow.h"

namespace {

// Serves the 100 cards to the collection view: each cell is dequeued under "card", and its title,
// the label tagged 1, is set from the item number plus one, so item 0 shows 1.
class Cards : public UICollectionViewDataSource, public UICollectionViewDelegate {
 public:
  long collectionView_numberOfItemsInSection(const std::shared_ptr<UICollectionView>&, long) override { return 100; }
  std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(const std::shared_ptr<UICollectionView>& cv,
                                                                              const NSIndexPath& ip) override {
    // The cast to UILabel needs the view tagged 1 to be a label, as makeCard's is; anything else
    // leaves the title null.
    auto cell = cv->dequeueReusableCellWithReuseIdentifier("card", ip);
    auto title = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(1));
    title->setText("三年级" + std::to_string(ip.item() + 1) + "班");
    return cell;
  }
};

// One card: a background picture over the whole 200 x 291 bounds, the title tagged 1 for the data
// source to find, a 110-point picture and three buttons below it.
std::shared_ptr<UICollectionViewCell> makeCard() {
  auto cell = UICollectionViewCell::create(CGRectMake(0, 0, 200, 291));
  auto content = cell->contentView();
  auto back = UIImageView::create(cell->bounds());
  back->setImage(UIImage::imageNamed("classCard"));
  content->addSubview(back);
  auto title = UILabel::create(CGRectMake(10, 12, 180, 30));
  title->setTag(1);
  title->setFont(UIFont::boldSystemFontOfSize(17));
  title->setTextAlignment(NSTextAlignment::Center);
  content->addSubview(title);
  auto qr = UIImageView::create(CGRectMake(45, 48, 110, 110));
  qr->setImage(UIImage::imageNamed("qrcode"));
  content->addSubview(qr);
  for (int i = 0; i < 3; ++i) {
    auto b = UIButton::buttonWithType(UIButtonType::Custom);
    // The buttons' tops step by 38 points: 168, 206 and 244, so the last one ends at 276, inside
    // the card's 291.
    b->setFrame(CGRectMake(50, 168 + 38.0 * i, 100, 32));
    b->setBackgroundImage(UIImage::imageNamed("classBtn"), UIControlStateNormal);
    b->setTitle("班级任务", UIControlStateNormal);
    b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    content->addSubview(b);
  }
  return cell;
}

void scrollStep(benchmark::State& state, bool cover) {
  // The main run loop is bound to this thread and given a virtual clock before any view is built.
  NSRunLoop::main().adoptCurrentThread();
  NSRunLoop::main().setClock(std::make_shared<VirtualClock>());
  auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
  std::shared_ptr<UICollectionViewFlowLayout> layout;
  if (cover) {
    layout = CoverFlowLayout::create();
  } else {
    layout = UICollectionViewFlowLayout::create();
    layout->scrollDirection = UICollectionViewScrollDirection::Horizontal;
    // These insets centre a card in the 375 x 667 window: (667 - 291) / 2 = 188 above and below,
    // and (375 - 200) / 2 = 87.5 at the sides.
    layout->sectionInset = {188, 87.5, 188, 87.5};
  }
  layout->itemSize = CGSizeMake(200, 291);
  // With 200-point cards, this spacing gives a pitch of 210 points from one card to the next.
  layout->minimumLineSpacing = 10;
  auto cv = UICollectionView::create(CGRectMake(0, 0, 375, 667), layout);
  auto cards = std::make_shared<Cards>();
  cv->registerClass([] { return makeCard(); }, "card");
  cv->setDataSource(cards);
  cv->setDelegate(cards);
  window->addSubview(cv);
  // The tree is laid out once before the loop, so the timed steps do not include the first layout.
  window->layoutTree();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 375, 667);
  double x = 0;
  // 99 pitches of 210 gives 20790, where the last card sits in the middle; past it the offset goes
  // back to 0, after 2970 steps of 7.
  const double end = 99 * 210;
  for (auto _ : state) {
    x += 7;
    if (x > end) x = 0;
    cv->setContentOffset(CGPointMake(x, 0));
    cv->layoutIfNeeded();
    cairo_t* cr = cairo_create(surface);
    ViewRenderer::drawRoot(cr, window);
    cairo_destroy(cr);
    // Flushing keeps the drawing of each step inside that step's time.
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  state.counters["cards"] = 100;
  // This counter is 1 only when both pictures are found, so a run that drew cards without pictures
  // shows 0.
  state.counters["pictures"] = UIImage::imageNamed("classCard") && UIImage::imageNamed("classBtn") ? 1 : 0;
  state.counters["visible"] = static_cast<double>(cv->visibleCells().size());
  // The views are released before the shared application is reset, so the next benchmark starts
  // from a fresh state.
  cv.reset();
  window.reset();
  UIApplication::sharedApplication().reset();
}

void BM_CoverFlowScrollStep(benchmark::State& state) { scrollStep(state, true); }
void BM_PlainFlowScrollStep(benchmark::State& state) { scrollStep(state, false); }
BENCHMARK(BM_CoverFlowScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFlowScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
