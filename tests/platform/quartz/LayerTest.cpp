// What a layer tree tells the window and the renderer without being walked: whether an animation
// shows anywhere in it, and the area its subtree may draw on, kept until something changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetTest.h"
#include "quartz/CABasicAnimation.h"
#include "quartz/CALayer.h"
#include "uikit/UIColor.h"

namespace {

using LayerTest = WidgetTest;

std::shared_ptr<CALayer> layerAt(CGRect frame) {
  auto layer = CALayer::layer();
  layer->setFrame(frame);
  return layer;
}

std::shared_ptr<CABasicAnimation> slide(double duration) {
  auto animation = CABasicAnimation::animationWithKeyPath("position.x");
  animation->fromValue = 0.0;
  animation->toValue = 100.0;
  animation->duration = duration;
  return animation;
}

// A root over `pages` pages of `perPage` layers each.
std::shared_ptr<CALayer> bigTree(int pages, int perPage, std::vector<std::shared_ptr<CALayer>>& leaves) {
  // The root is 375 × 667 and its pages sit side by side at x = 375·p. Each leaf is 100 × 8 at y =
  // 10·i, and leaves collects them page by page.
  auto root = layerAt(CGRectMake(0, 0, 375, 667));
  for (int p = 0; p < pages; ++p) {
    auto page = layerAt(CGRectMake(375.0 * p, 0, 375, 667));
    for (int i = 0; i < perPage; ++i) {
      auto leaf = layerAt(CGRectMake(10, 10.0 * i, 100, 8));
      page->addSublayer(leaf);
      leaves.push_back(leaf);
    }
    root->addSublayer(page);
  }
  return root;
}

TEST_F(LayerTest, ATreeShowsAnAnimationOnlyWhereNothingAboveItIsHidden) {
  std::vector<std::shared_ptr<CALayer>> leaves;
  // 40 × 50 = 2,000 leaves in root. The separate tree's one leaf goes in at index 2000, so
  // leaves[1234] is leaf 34 of page 24 in root.
  auto root = bigTree(40, 50, leaves);
  auto other = bigTree(1, 1, leaves);
  auto deep = leaves[1234];
  auto page = deep->superlayer();
  EXPECT_FALSE(root->showsAnimation());

  deep->addAnimation(slide(1), "slide");
  EXPECT_TRUE(root->showsAnimation());
  EXPECT_TRUE(page->showsAnimation());
  EXPECT_TRUE(deep->showsAnimation());
  EXPECT_FALSE(other->showsAnimation());
  // Only the animated layer and its ancestors show the animation. A separate tree and a leaf on
  // another page do not.
  EXPECT_FALSE(leaves[0]->showsAnimation());

  const struct {
    const char* what;
    std::function<void()> change, undo;
    bool shows;
  } rows[] = {
      {"the page hidden", [&] { page->setHidden(true); }, [&] { page->setHidden(false); }, false},
      {"the layer itself hidden", [&] { deep->setHidden(true); }, [&] { deep->setHidden(false); }, false},
      {"the root hidden", [&] { root->setHidden(true); }, [&] { root->setHidden(false); }, false},
      {"a sibling hidden", [&] { leaves[1235]->setHidden(true); }, [&] { leaves[1235]->setHidden(false); }, true},
      {"the page taken out", [&] { page->removeFromSuperlayer(); }, [&] { root->addSublayer(page); }, false},
      {"the animation removed", [&] { deep->removeAnimationForKey("slide"); },
       [&] { deep->addAnimation(slide(1), "slide"); }, false},
  };
  // Every change is undone, and the root must show the animation again afterwards, so no stale
  // answer is kept from the row before.
  for (const auto& row : rows) {
    row.change();
    EXPECT_EQ(root->showsAnimation(), row.shows) << row.what;
    row.undo();
    EXPECT_TRUE(root->showsAnimation()) << "after undoing " << row.what;
  }

  // Asking looks at the layers from the animated one up, not at the 2,000 others.
  const auto before = CALayer::showsAnimationVisits();
  EXPECT_TRUE(root->showsAnimation());
  // The ancestors of the animated leaf are root, page and leaf, which is the 3 allowed here.
  EXPECT_LE(CALayer::showsAnimationVisits() - before, 3u);

  // An animation that ends, or a layer that goes, leaves nothing behind.
  advance(1.5);
  EXPECT_FALSE(root->showsAnimation());
  auto gone = layerAt(CGRectMake(0, 0, 10, 10));
  root->addSublayer(gone);
  gone->addAnimation(slide(5), "slide");
  EXPECT_TRUE(root->showsAnimation());
  gone->removeFromSuperlayer();
  gone.reset();
  // A layer that is detached and then destroyed leaves no trace of its animation in the root's
  // answer.
  EXPECT_FALSE(root->showsAnimation());
}

TEST_F(LayerTest, TheDrawnExtentCoversTheSubtreeAndFollowsEveryChange) {
  auto root = layerAt(CGRectMake(0, 0, 100, 100));
  auto child = layerAt(CGRectMake(10, 10, 20, 20));
  auto grandchild = layerAt(CGRectMake(30, 5, 10, 10));  // pokes out of its parent
  child->addSublayer(grandchild);
  root->addSublayer(child);
  // In the child's space the grandchild reaches x = 40; in the root's the child reaches x = 50.
  ASSERT_TRUE(child->drawnExtent());
  // This is the union of the child's own bounds, 0–20, and the grandchild's reach, 30–40.
  EXPECT_EQ(*child->drawnExtent(), CGRectMake(0, 0, 40, 20));
  EXPECT_EQ(*root->drawnExtent(), CGRectMake(0, 0, 100, 100));

  const struct {
    const char* what;
    std::function<void()> change;
    std::optional<CGRect> extent;  // the child's, after the change
  } rows[] = {
      {"grandchild moved", [&] { grandchild->setPosition(CGPointMake(65, 10)); }, CGRectMake(0, 0, 70, 20)},
      {"grandchild resized", [&] { grandchild->setBounds(CGRectMake(0, 0, 20, 10)); }, CGRectMake(0, 0, 75, 20)},
      {"grandchild scaled", [&] { grandchild->setAffineTransform(CGAffineTransformMakeScale(2, 1)); },
       CGRectMake(0, 0, 85, 20)},
      {"clipping to its bounds", [&] { child->setMasksToBounds(true); }, CGRectMake(0, 0, 20, 20)},
      {"a shadow to the left", [&] {
         // The shadow moves the child's 0–20 box by −8 and blurs it by 2, so x runs from −10 to 14
         // and y from −2 to 22. Its union with the bounds is (−10, −2, 30, 24), and it reaches
         // past the clip set in the row before.
         child->setShadowColor(UIColor::blackColor());
         child->setShadowOpacity(1);
         child->setShadowOffset(CGSizeMake(-8, 0));
         child->setShadowRadius(2);
       }, CGRectMake(-10, -2, 30, 24)},
      {"a border", [&] {
         // With the shadow gone, the border grows the extent by 3 on every side, to (−3, −3, 26,
         // 26).
         child->setShadowOpacity(0);
         child->setBorderWidth(3);
       }, CGRectMake(-3, -3, 26, 26)},
      {"a second sublayer", [&] {
         child->setBorderWidth(0);
         child->setMasksToBounds(false);
         grandchild->removeFromSuperlayer();
         // The new sublayer spans x −5 to 0, so its union with 0–20 gives (−5, 0, 25, 20).
         child->addSublayer(layerAt(CGRectMake(-5, 0, 5, 5)));
       }, CGRectMake(-5, 0, 25, 20)},
      {"an animation running below", [&] { child->sublayers().back()->addAnimation(slide(1), "slide"); }, std::nullopt},
      {"the animation over", [&] { advance(2); }, CGRectMake(-5, 0, 25, 20)},
  };
  for (const auto& row : rows) {
    row.change();
    // An animation running below leaves the extent empty (nullopt), and the root's too. Once it
    // has ended, the fixed extent returns.
    EXPECT_EQ(child->drawnExtent(), row.extent) << row.what;
    // The root's area follows its child's (the root is 100 x 100 at the origin).
    const auto rootExtent = root->drawnExtent();
    ASSERT_EQ(rootExtent.has_value(), row.extent.has_value()) << row.what;
    if (row.extent) {
      // The child's extent is mapped into the root's space and joined with the root's own 100 ×
      // 100. For the first row: (0, 0, 70, 20) moved by 10 gives 10–80, which lies inside the
      // root.
      const CGRect inRoot = CGRectApplyAffineTransform(*row.extent, child->transformToSuperlayer());
      EXPECT_EQ(*rootExtent, CGRectUnion(CGRectMake(0, 0, 100, 100), inRoot)) << row.what;
    }
  }
}

}  // namespace
