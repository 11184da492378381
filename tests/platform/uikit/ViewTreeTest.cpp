// View geometry, the frame accessors, tags and the shared view/layer z-order.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "quartz/CALayer.h"
#include "uikit/UIImage.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

class ViewTreeTest : public UikitTest {};

void expectRect(CGRect r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.origin.x, x, 1e-9);
  EXPECT_NEAR(r.origin.y, y, 1e-9);
  EXPECT_NEAR(r.size.width, w, 1e-9);
  EXPECT_NEAR(r.size.height, h, 1e-9);
}

TEST_F(ViewTreeTest, FrameOfATransformedViewIsTheBoundingBoxAndSettingItMovesTheCentre) {
  auto v = UIView::create(CGRectMake(100, 100, 100, 50));  // centre (150, 125)
  v->setTransform(CGAffineTransformMakeScale(2, 2));
  expectRect(v->frame(), 50, 75, 200, 100);
  v->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
  expectRect(v->frame(), 125, 75, 50, 100);

  v->setTransform(CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 2), 10, 0));  // tx 20
  v->setFrame(CGRectMake(0, 0, 200, 100));
  EXPECT_EQ(v->bounds().size, CGSizeMake(100, 50));  // the scale keeps the bounds
  EXPECT_EQ(v->center(), CGPointMake(80, 50));       // centre + tx is the frame's middle
  expectRect(v->frame(), 0, 0, 200, 100);
}

TEST_F(ViewTreeTest, ExtensionSettersChangeOnlyTheirOwnComponentOnAScaledView) {
  struct Case {
    const char* name;
    std::function<void(UIView&)> set;
    CGRect frame;
    CGAffineTransform transform;
  };
  // Start: bounds 100 x 50 at centre (150, 125), scale 2, tty 7 -> frame (50, 82, 200, 100).
  const CGAffineTransform start{2, 0, 0, 2, 0, 7};
  const Case cases[] = {
      {"x", [](UIView& v) { v.setX(10); }, CGRectMake(10, 82, 200, 100), start},
      {"y", [](UIView& v) { v.setY(-5); }, CGRectMake(50, -5, 200, 100), start},
      {"width", [](UIView& v) { v.setWidth(300); }, CGRectMake(50, 82, 300, 100), start},
      {"height", [](UIView& v) { v.setHeight(40); }, CGRectMake(50, 82, 200, 40), start},
      {"size", [](UIView& v) { v.setSize({20, 30}); }, CGRectMake(50, 82, 20, 30), start},
      {"centerX", [](UIView& v) { v.setCenterX(0); }, CGRectMake(-100, 82, 200, 100), start},
      {"centerY", [](UIView& v) { v.setCenterY(0); }, CGRectMake(50, -43, 200, 100), start},
      {"ttx", [](UIView& v) { v.setTtx(30); }, CGRectMake(80, 82, 200, 100), {2, 0, 0, 2, 30, 7}},
      {"tty", [](UIView& v) { v.setTty(-3); }, CGRectMake(50, 72, 200, 100), {2, 0, 0, 2, 0, -3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = UIView::create(CGRectMake(100, 100, 100, 50));
    v->setTransform(start);
    expectRect(v->frame(), 50, 82, 200, 100);
    c.set(*v);
    expectRect(v->frame(), c.frame.origin.x, c.frame.origin.y, c.frame.size.width, c.frame.size.height);
    EXPECT_EQ(v->transform(), c.transform);
  }
}

TEST_F(ViewTreeTest, ViewWithTagIsDepthFirstReceiverFirst) {
  auto root = UIView::create();
  auto a = UIView::create(), a1 = UIView::create(), b = UIView::create(), b1 = UIView::create();
  root->addSubview(a);
  a->addSubview(a1);
  root->addSubview(b);
  b->addSubview(b1);
  a1->setTag(5);
  b->setTag(5);
  b1->setTag(7);
  EXPECT_EQ(root->viewWithTag(5), a1);  // deeper in the first subtree beats the later sibling
  EXPECT_EQ(root->viewWithTag(7), b1);
  EXPECT_EQ(root->viewWithTag(9), nullptr);
  root->setTag(5);
  EXPECT_EQ(root->viewWithTag(5), root);
  EXPECT_EQ(b->viewWithTag(5), b);
}

TEST_F(ViewTreeTest, SubviewsAndSublayersShareOneOrder) {
  auto root = UIView::create(CGRectMake(0, 0, 100, 100));
  auto a = UIView::create(), b = UIView::create(), c = UIView::create();
  root->addSubview(a);
  root->addSubview(b);
  auto plain = CALayer::layer();
  root->layer()->addSublayer(plain);
  root->insertSubview(c, 0);
  root->bringSubviewToFront(a);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<UIView>>{c, b, a}));
  const auto& subs = root->layer()->sublayers();
  ASSERT_EQ(subs.size(), 4u);
  EXPECT_EQ(subs[0], c->layer());
  EXPECT_EQ(subs[1], b->layer());
  EXPECT_EQ(subs[2], plain);
  EXPECT_EQ(subs[3], a->layer());
  EXPECT_EQ(subs[3]->view(), a);
  a->removeFromSuperview();
  EXPECT_EQ(root->layer()->sublayers().size(), 3u);
  EXPECT_EQ(a->superview(), nullptr);
}

// A view class that puts its own layer in place of the one it was made with.
class LayerSwappingView : public UIView {
 public:
  using UIView::UIView;
  using UIView::setLayer;
};

TEST_F(ViewTreeTest, LayersNeverOwnTheirAncestorsAndOutliveTheirView) {
  auto top = CALayer::layer(), middle = CALayer::layer(), bottom = CALayer::layer();
  top->addSublayer(middle);
  middle->addSublayer(bottom);
  bottom->addSublayer(top);
  middle->insertSublayer(middle, 0);
  EXPECT_EQ(top->superlayer(), nullptr);
  EXPECT_TRUE(bottom->sublayers().empty());
  EXPECT_EQ(middle->sublayers(), (std::vector<std::shared_ptr<CALayer>>{bottom}));

  // A layer the view gave up, still held elsewhere, no longer reaches back into the view.
  auto view = std::make_shared<LayerSwappingView>(CGRectMake(0, 0, 10, 10));
  auto given = view->layer();
  view->setLayer(CALayer::layer());
  view.reset();
  given->setFrame(CGRectMake(0, 0, 30, 30));
  EXPECT_EQ(given->bounds().size, CGSizeMake(30, 30));
}

TEST_F(ViewTreeTest, ConvertRectThroughTransformsAndMovingBetweenParents) {
  auto root = UIView::create(CGRectMake(0, 0, 320, 480));
  auto mid = UIView::create(CGRectMake(10, 20, 100, 100));
  mid->setTransform(CGAffineTransformMakeTranslation(50, 0));
  auto leaf = UIView::create(CGRectMake(5, 5, 10, 10));
  root->addSubview(mid);
  mid->addSubview(leaf);
  expectRect(leaf->convertRectToView(leaf->bounds(), root), 65, 25, 10, 10);
  expectRect(root->convertRectToView(CGRectMake(65, 25, 10, 10), leaf), 0, 0, 10, 10);
  // A view cannot be added under its own descendant; adding elsewhere moves it.
  leaf->addSubview(mid);
  EXPECT_EQ(mid->superview(), root);
  root->addSubview(leaf);
  EXPECT_EQ(leaf->superview(), root);
  EXPECT_TRUE(mid->subviews().empty());
}

TEST_F(ViewTreeTest, ResponderChainGoesFromViewToSuperviewAndFromARootViewToItsController) {
  auto vc = UIViewController::create();
  auto child = UIView::create();
  vc->view()->addSubview(child);
  EXPECT_EQ(child->nextResponder(), vc->view());
  EXPECT_EQ(vc->view()->nextResponder(), vc);
  auto holder = UIView::create();
  holder->addSubview(vc->view());
  EXPECT_EQ(vc->view()->nextResponder(), vc);  // still its controller's
  EXPECT_EQ(vc->nextResponder(), holder);
}

}  // namespace

namespace {

// Counts its own layouts; may mark another view while it lays out.
class CountingView : public UIView {
 public:
  using UIView::UIView;
  OBJECT_CLASS(CountingView)
  void layoutSubviews() override {
    ++layouts;
    if (auto other = marksWhileLayingOut.lock()) other->setNeedsLayout();
  }
  int layouts = 0;
  std::weak_ptr<UIView> marksWhileLayingOut;
};

class LayoutPassTest : public UikitTest {};

TEST_F(LayoutPassTest, APassEntersOnlyWhatHoldsAMarkedViewAndLaysEachOutOnce) {
  auto window = UIWindow::create(CGRectMake(0, 0, 320, 480));
  auto rows = UIView::create(window->bounds());
  window->addSubview(rows);
  std::vector<std::shared_ptr<CountingView>> leaves;
  for (int i = 0; i < 100; ++i) {
    leaves.push_back(CountingView::create(CGRectMake(0, i * 4, 320, 4)));
    rows->addSubview(leaves.back());
  }
  window->layoutTree();
  for (const auto& leaf : leaves) EXPECT_EQ(leaf->layouts, 1);

  auto before = UIView::layoutVisits();
  window->layoutTree();
  EXPECT_EQ(UIView::layoutVisits(), before);  // nothing marked: nothing entered

  // A mark deep down: the pass goes down its path only.
  leaves[50]->setNeedsLayout();
  before = UIView::layoutVisits();
  window->layoutTree();
  EXPECT_EQ(UIView::layoutVisits() - before, 3u);
  EXPECT_EQ(leaves[50]->layouts, 2);
  EXPECT_EQ(leaves[49]->layouts, 1);

  // Marked while an earlier sibling lays out: laid out in the same pass. Marked off the window,
  // then added: laid out with its subtree on the next pass.
  leaves[10]->marksWhileLayingOut = leaves[90];
  leaves[10]->setNeedsLayout();
  window->layoutTree();
  EXPECT_EQ(leaves[90]->layouts, 2);
  auto group = UIView::create(CGRectMake(0, 0, 10, 10));
  auto inner = CountingView::create(CGRectMake(0, 0, 5, 5));
  group->addSubview(inner);
  group->layoutIfNeeded();
  inner->setNeedsLayout();
  rows->addSubview(group);
  window->layoutTree();
  EXPECT_EQ(inner->layouts, 2);
  EXPECT_FALSE(inner->needsLayout());
}

// Pages appearing in a window one after another (as a test's groups do) cost in proportion to
// their number: each appearance lays out what changed, not the whole window again.
TEST_F(LayoutPassTest, PagesAppearingOneByOneAreLaidOutInLinearVisits) {
  auto visitsFor = [](int pages) {
    auto window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    auto root = std::make_shared<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto scroll = UIView::create(window->bounds());
    std::vector<std::shared_ptr<UIViewController>> controllers;
    for (int i = 0; i < pages; ++i) {
      auto page = std::make_shared<UIViewController>();
      page->view()->setFrame(CGRectMake(i * 320.0, 0, 320, 480));
      for (int j = 0; j < 5; ++j) page->view()->addSubview(UIView::create(CGRectMake(0, j * 20.0, 100, 20)));
      scroll->addSubview(page->view());
      controllers.push_back(page);
    }
    const auto before = UIView::layoutVisits();
    root->view()->addSubview(scroll);
    window->layoutTree();
    for (const auto& page : controllers) EXPECT_FALSE(page->view()->needsLayout());
    return static_cast<double>(UIView::layoutVisits() - before);
  };
  const double small = visitsFor(40), large = visitsFor(160);
  EXPECT_LE(large / small, 4.5) << small << " visits for 40 pages, " << large << " for 160";
}

}  // namespace
