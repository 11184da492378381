// Block animations and layer animations on the virtual clock.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "quartz/CABasicAnimation.h"
#include "quartz/CALayer.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"

namespace {

// The fixture comes from UikitTest, which supplies advance(), the step of the virtual clock that
// every timed check below depends on.
class AnimationTest : public UikitTest {};

TEST_F(AnimationTest, BlockAnimationAppliesAtOnceAndCompletesAfterItsDuration) {
  auto v = UIView::create(CGRectMake(0, 0, 10, 10));
  int done = 0;
  // The block's changes are visible as soon as it returns, and only the completion waits for the
  // duration. The completion adds 1 when it finishes and 100 otherwise, so the value of done shows
  // both how many completions ran and how each one ended.
  UIView::animateWithDuration(0.35, [&] {
    v->setAlpha(0.2);
    v->setFrame(CGRectMake(50, 0, 10, 10));
  }, [&](bool finished) { done += finished ? 1 : 100; });
  EXPECT_DOUBLE_EQ(v->alpha(), 0.2);
  EXPECT_EQ(v->frame().origin.x, 50);
  // 0.34 s is just short of the 0.35 s duration, and the next 0.02 s takes the clock to 0.36 s,
  // past the end, so the completion runs exactly once with finished set.
  advance(0.34);
  EXPECT_EQ(done, 0);
  advance(0.02);
  EXPECT_EQ(done, 1);
  UIView::animateWithDuration(0, [&] { v->setHidden(true); }, [&](bool) { ++done; });
  EXPECT_EQ(done, 2);  // a zero duration completes at once

  // In the begin and commit style, the frame set between the two calls also takes effect at once.
  // The name passed to beginAnimations is the one lastAnimationName reports.
  UIView::beginAnimations("ResizeForKeyboard");
  UIView::setAnimationDuration(0.5);
  v->setFrame(CGRectMake(0, -40, 10, 10));
  UIView::commitAnimations();
  EXPECT_EQ(v->frame().origin.y, -40);
  EXPECT_EQ(UIView::lastAnimationName(), "ResizeForKeyboard");
}

// Logs delegate callbacks in the order they arrive. A stop with finished false is logged as
// "removed".
class Recorder : public CAAnimationDelegate {
 public:
  std::vector<std::string> log;
  void animationDidStart(CAAnimation&) override { log.push_back("start"); }
  void animationDidStop(CAAnimation&, bool finished) override { log.push_back(finished ? "finished" : "removed"); }
};

TEST_F(AnimationTest, LayerAnimationsTellTheirDelegateHowTheyEnded) {
  auto layer = CALayer::layer();
  auto rec = std::make_shared<Recorder>();
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  spin->toValue = 2 * M_PI;
  spin->duration = 2;
  spin->delegate = rec;
  layer->addAnimation(spin, "rotationAnimation");
  EXPECT_EQ(layer->animationForKey("rotationAnimation"), spin);
  // 2.01 s is just past the 2 s duration. By then the animation has started and finished, and it
  // is no longer found under its key.
  advance(2.01);
  EXPECT_EQ(rec->log, (std::vector<std::string>{"start", "finished"}));
  EXPECT_EQ(layer->animationForKey("rotationAnimation"), nullptr);

  rec->log.clear();
  auto forever = CABasicAnimation::animationWithKeyPath("transform.translation.y");
  // An unbounded repeat count, together with removedOnCompletion set to false, keeps the animation
  // under its key even after 100 s.
  forever->repeatCount = HUGE_VALF;
  forever->removedOnCompletion = false;
  forever->delegate = rec;
  layer->addAnimation(forever, "scan");
  advance(100);
  EXPECT_NE(layer->animationForKey("scan"), nullptr);
  layer->removeAnimationForKey("scan");
  // The second removal finds nothing under the key, so the delegate hears "removed" only once.
  layer->removeAnimationForKey("scan");
  EXPECT_EQ(rec->log, (std::vector<std::string>{"start", "removed"}));
}

TEST_F(AnimationTest, ImageViewFlipsThroughItsFramesAndStopsAfterItsRepeats) {
  auto view = UIImageView::create(CGRectMake(0, 0, 10, 10));
  std::vector<std::shared_ptr<UIImage>> frames;
  // Each frame has a different width, so the four images are distinct objects that the checks can
  // tell apart.
  for (int i = 0; i < 4; ++i) frames.push_back(UIImage::emptyImage({double(i + 1), 1}));
  view->animationImages = frames;
  view->animationDuration = 0.4;
  view->animationRepeatCount = 1;
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), frames[0]);
  // Four frames over 0.4 s give 0.1 s per frame, so at 0.15 s the second frame shows. After the
  // single repeat the view stops and shows no image, since it has no image of its own set.
  advance(0.15);
  EXPECT_EQ(view->displayedImage(), frames[1]);
  advance(1);
  EXPECT_FALSE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), nullptr);
}

}  // namespace
