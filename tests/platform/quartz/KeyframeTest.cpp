// Key-frame animations along paths and through values, what an animation shows at a moment,
// completion order on the clock, paths and their drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetTest.h"
#include "foundation/NSRunLoop.h"
#include "quartz/CAAnimationEvaluator.h"
#include "quartz/CABasicAnimation.h"
#include "quartz/CAKeyframeAnimation.h"
#include "quartz/CALayer.h"
#include "quartz/CAMediaTimingFunction.h"
#include "uikit/UIBezierPath.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

namespace {

// Records a failure when the value is not a two-element array, then returns a zero point so the
// test can carry on.
CGPoint asPoint(const Value& v) {
  EXPECT_TRUE(v.is_array() && v.size() == 2) << v.dump();
  return v.is_array() && v.size() == 2 ? CGPoint{floatValue(v[0]), floatValue(v[1])} : CGPoint{};
}

void expectNear(CGPoint a, CGPoint b) {
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
}

// Appends "name YES" or "name NO" to a shared log when an animation stops. log_ is a reference, so
// the vector must outlive every delegate that writes to it.
class Stops : public CAAnimationDelegate {
 public:
  Stops(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void animationDidStop(CAAnimation&, bool finished) override { log_.push_back(name_ + (finished ? " YES" : " NO")); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

using KeyframeTest = WidgetTest;

}  // namespace

TEST_F(KeyframeTest, KeyframeFollowsAQuadraticPathAndStaysAtItsEnd) {
  // The coin flight: from the answer to the board along a raised curve, easing in, kept at the end.
  const CGPoint start{30, 400}, end{187.5, 100};
  // The control point sits a third of the way across, x = 30 + 157.5 / 3 = 82.5. Its height is the
  // midpoint 250 minus 130, so y = 120, above both ends on screen.
  const CGPoint control{(187.5 - 30) / 3 + 30, start.y + (end.y - start.y) / 2 - 130};
  auto bezier = UIBezierPath::bezierPath();
  bezier->moveToPoint(start);
  bezier->addQuadCurveToPoint(end, control);
  auto coin = CAKeyframeAnimation::animationWithKeyPath("position");
  coin->path = bezier->CGPath();
  coin->duration = 0.8;
  coin->timingFunction = kCAMediaTimingFunctionEaseIn;
  coin->removedOnCompletion = false;
  // With removal off and a forwards fill, the end value keeps showing after 0.8 s. That is why
  // time 5 still gives the end point.
  coin->fillMode = kCAFillModeForwards;
  // The animation keeps the shape it was given.
  bezier->addLineToPoint({0, 0});

  expectNear(asPoint(CAAnimationEvaluator::valueAt(*coin, 0)), start);
  expectNear(asPoint(CAAnimationEvaluator::valueAt(*coin, 0.8)), end);
  expectNear(asPoint(CAAnimationEvaluator::valueAt(*coin, 5)), end);
  // Half-way in time is less than half-way along the curve (ease-in), and on the curve.
  double u = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn)->evaluate(0.5);
  EXPECT_LT(u, 0.5);
  // The expected point is the quadratic Bezier B(u) = v²·P0 + 2uv·P1 + u²·P2 with v = 1 − u.
  // valueAt must therefore use the eased time as the curve's parameter, not as a share of its
  // length.
  double v = 1 - u;
  expectNear(asPoint(CAAnimationEvaluator::valueAt(*coin, 0.4)),
             {v * v * start.x + 2 * u * v * control.x + u * u * end.x, v * v * start.y + 2 * u * v * control.y + u * u * end.y});

  // With removal on, no value is shown once the animation ends (0.8) or before it begins (−0.1).
  coin->removedOnCompletion = true;
  EXPECT_TRUE(CAAnimationEvaluator::valueAt(*coin, 0.8).is_null());
  EXPECT_TRUE(CAAnimationEvaluator::valueAt(*coin, -0.1).is_null());
}

TEST_F(KeyframeTest, ValuesAtMomentsForBasicAndKeyframeAnimations) {
  // Sets linear timing and a 2 s duration, then returns the same pointer so it can wrap each
  // animation's creation.
  auto linear = [](auto a) {
    a->timingFunction = kCAMediaTimingFunctionLinear;
    a->duration = 2;
    return a;
  };
  auto spin = linear(CABasicAnimation::animationWithKeyPath("transform.rotation.z"));
  spin->fromValue = 0;
  spin->toValue = 2 * M_PI;
  // HUGE_VALF repeats forever. At 5 s the animation is 1 s into a 2 s cycle, so it shows half of
  // 2π, which is π.
  spin->repeatCount = HUGE_VALF;
  auto slide = linear(CABasicAnimation::animationWithKeyPath("transform.translation.y"));
  // byValue is added to the model value, 5. At 1 s, halfway, that gives 5 + 5 = 10. With
  // autoreverse, 3 s is halfway back, again 10. At 4 s both legs are over and the animation is
  // removed, so there is no value.
  slide->byValue = 10;
  slide->autoreverses = true;
  auto toOnly = linear(CABasicAnimation::animationWithKeyPath("opacity"));
  // With only toValue, the animation runs from the model value 1 toward 0, giving 0.5 at 1 s. A
  // forwards fill holds 0 at 9 s.
  toOnly->toValue = 0;
  toOnly->removedOnCompletion = false;
  toOnly->fillMode = kCAFillModeForwards;
  auto steps = linear(CAKeyframeAnimation::animationWithKeyPath("position"));
  steps->values = {Value::array({0, 0}), Value::array({10, 0}), Value::array({10, 40})};
  // Key times split the 2 s into 0–0.5 s and 0.5–2 s. At 0.25 s the point is halfway along the
  // first stretch, (5, 0). At 1.25 s it is (1.25 − 0.5) / 1.5 = half of the second stretch, (10,
  // 20).
  steps->keyTimes = {0, 0.25, 1};
  auto discrete = linear(CAKeyframeAnimation::animationWithKeyPath("opacity"));
  discrete->values = {0, 1, 0.5};
  // Discrete mode jumps between values without blending. The cases expect 0 up to 1 s and 1 just
  // after it.
  discrete->calculationMode = kCAAnimationDiscrete;

  // Each case's model value stands in for the layer's own value. nullptr means there is none, and
  // a null expected value means nothing is shown.
  struct Case {
    const char* what;
    std::shared_ptr<CAAnimation> animation;
    double at;
    Value model, expected;
  } cases[] = {
      {"spin start", spin, 0, nullptr, 0.0},
      {"spin half", spin, 1, nullptr, M_PI},
      {"spin repeats", spin, 5, nullptr, M_PI},
      {"by from model", slide, 1, 5, 10.0},
      {"autoreversed back", slide, 3, 5, 10.0},
      {"done, removed", slide, 4, 5, nullptr},
      {"to from model", toOnly, 1, 1, 0.5},
      {"filled forwards", toOnly, 9, 1, 0.0},
      {"first key time", steps, 0.25, nullptr, Value::array({5.0, 0.0})},
      {"second stretch", steps, 1.25, nullptr, Value::array({10.0, 20.0})},
      {"discrete holds", discrete, 0.9, nullptr, 0},
      {"discrete steps", discrete, 1.1, nullptr, 1},
  };
  for (const auto& c : cases) {
    Value got = CAAnimationEvaluator::valueAt(*c.animation, c.at, c.model);
    if (c.expected.is_null()) {
      EXPECT_TRUE(got.is_null()) << c.what << ": " << got.dump();
    } else if (c.expected.is_array()) {
      ASSERT_TRUE(got.is_array()) << c.what;
      for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(floatValue(got[i]), floatValue(c.expected[i]), 1e-9) << c.what;
    } else {
      EXPECT_NEAR(floatValue(got), floatValue(c.expected), 1e-9) << c.what;
    }
  }
}

// Stops come in clock order, not the order the animations were added: spin at 0.3 s, the fade
// removed at 0.4 s, the view block at 0.5 s, buy at 0.8 s.
TEST_F(KeyframeTest, CompletionsComeInClockOrderAndEarlyRemovalSaysNo) {
  std::vector<std::string> log;
  auto layer = CALayer::layer();
  auto buy = CAKeyframeAnimation::animationWithKeyPath("position");
  auto path = UIBezierPath::bezierPath();
  path->moveToPoint({0, 0});
  path->addQuadCurveToPoint({100, 0}, {50, -80});
  buy->path = path->CGPath();
  buy->duration = 0.8;
  buy->removedOnCompletion = false;
  buy->fillMode = kCAFillModeForwards;
  buy->delegate = std::make_shared<Stops>(log, "buy");
  auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
  spin->duration = 0.3;
  spin->delegate = std::make_shared<Stops>(log, "spin");
  auto early = CAKeyframeAnimation::animationWithKeyPath("opacity");
  early->values = {1, 0};
  early->duration = 2;
  early->delegate = std::make_shared<Stops>(log, "early");

  layer->addAnimation(buy, "buy");
  layer->addAnimation(spin, "rotationAnimation");
  layer->addAnimation(early, "fade");
  UIView::animateWithDuration(0.5, [] {}, [&](bool finished) { log.push_back(finished ? "block YES" : "block NO"); });

  advance(0.4);
  // Removed before its 2 s are up, the fade reports finished = false ("early NO").
  layer->removeAnimationForKey("fade");
  advance(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"spin YES", "early NO", "block YES", "buy YES"}));
  // Kept at its end: still on the layer; the others are gone.
  EXPECT_EQ(layer->animationForKey("buy"), buy);
  EXPECT_FALSE(layer->animationForKey("rotationAnimation"));
  EXPECT_FALSE(layer->animationForKey("fade"));
}

TEST_F(KeyframeTest, ALayerShowsItsLatestAnimationOfAKeyPathOnTheClock) {
  // The clock is read before addAnimation and not advanced in between, so the begin time must
  // equal it exactly.
  const double added = NSRunLoop::main().now();
  auto layer = CALayer::layer();
  layer->setPosition({40, 60});
  layer->setAffineTransform(CGAffineTransformMakeRotation(M_PI / 2));
  auto fade = CABasicAnimation::animationWithKeyPath("opacity");
  fade->toValue = 0;
  fade->duration = 2;
  fade->timingFunction = kCAMediaTimingFunctionLinear;
  layer->addAnimation(fade, "fade");
  EXPECT_DOUBLE_EQ(*layer->animationBeginTime("fade"), added);
  EXPECT_FALSE(layer->animationBeginTime("none"));

  advance(0.5);
  // Halfway through a linear fade from model 1 to 0 shows 0.75, while the model value stays at 1.
  EXPECT_NEAR(floatValue(layer->presentationValueForKeyPath("opacity")), 0.75, 1e-9);
  EXPECT_DOUBLE_EQ(layer->opacity(), 1);
  // A later animation of the same key path shows over the earlier one while it runs.
  auto flash = CABasicAnimation::animationWithKeyPath("opacity");
  flash->fromValue = 0.2;
  flash->toValue = 0.2;
  flash->duration = 1;
  // The later animation of the same key path shows over the fade, holding 0.2 for its 1 s.
  layer->addAnimation(flash, "flash");
  EXPECT_NEAR(floatValue(layer->presentationValueForKeyPath("opacity")), 0.2, 1e-9);
  advance(1);
  // At 1.5 s the flash is over, so the fade shows again at 1.5 / 2 of the way, 0.25. At 2.5 s the
  // fade has ended and been removed, leaving the model value 1.
  EXPECT_NEAR(floatValue(layer->presentationValueForKeyPath("opacity")), 0.25, 1e-9);
  advance(1);
  EXPECT_DOUBLE_EQ(floatValue(layer->presentationValueForKeyPath("opacity")), 1);

  // Without an animation: the model value, read from the layer's geometry.
  EXPECT_EQ(layer->presentationValueForKeyPath("position"), Value::array({40.0, 60.0}));
  // With no animation on it, the rotation is read back from the affine transform that was set, a
  // rotation of π/2.
  EXPECT_NEAR(floatValue(layer->presentationValueForKeyPath("transform.rotation.z")), M_PI / 2, 1e-9);
  EXPECT_TRUE(layer->presentationValueForKeyPath("no.such.path").is_null());
}

TEST_F(KeyframeTest, PathGeometry) {
  CGPath hump;
  hump.moveTo({0, 0});
  // CGPath::quadCurveTo takes the control point (50, 100) first and the end (100, 0) second. This
  // is the reverse of UIBezierPath's addQuadCurveToPoint(end, control). At the middle of the curve
  // y = 2·0.5·0.5·100 = 50.
  hump.quadCurveTo({50, 100}, {100, 0});
  // The curve peaks at half its control height: the bounds hold the curve, not the control point.
  CGRect box = hump.boundingBox();
  EXPECT_NEAR(box.origin.y, 0, 1e-9);
  EXPECT_NEAR(box.size.width, 100, 1e-9);
  EXPECT_NEAR(box.size.height, 50, 1e-9);

  CGPath corner;
  corner.moveTo({0, 0});
  corner.lineTo({30, 0});
  corner.lineTo({30, 10});
  // 30 + 10 = 40. A fraction of 0.75 is 30 along, the corner. 0.5 is 20 along, still on the first
  // line. Segment 1 is the second line, whose middle is (30, 5).
  EXPECT_NEAR(corner.length(), 40, 1e-9);
  expectNear(corner.pointAtFraction(0.75), {30, 0});
  expectNear(corner.pointAtFraction(0.5), {20, 0});
  expectNear(corner.pointOnSegment(1, 0.5), {30, 5});

  auto oval = UIBezierPath::bezierPathWithOvalInRect({{0, 0}, {40, 20}});
  EXPECT_TRUE(oval->containsPoint({20, 10}));
  // (2, 2) lies inside the 40 × 20 rectangle but outside the ellipse drawn in it.
  EXPECT_FALSE(oval->containsPoint({2, 2}));
  auto bounds = oval->bounds();
  EXPECT_NEAR(bounds.size.width, 40, 1e-6);
  EXPECT_NEAR(bounds.size.height, 20, 1e-6);

  auto arc = UIBezierPath::bezierPathWithArcCenter({50, 50}, 10, 0, M_PI / 2, true);
  expectNear(arc->currentPoint(), {50, 60});  // clockwise on screen: from the right to the bottom
  auto back = UIBezierPath::bezierPathWithArcCenter({50, 50}, 10, 0, M_PI / 2, false);
  // Going anticlockwise from angle 0 to π/2 sweeps three quarters of the circle through the top, y
  // = 40.
  EXPECT_LT(back->bounds().origin.y, 45);  // the long way round, over the top
  auto rounded = UIBezierPath::bezierPathWithRoundedRect({{0, 0}, {40, 40}}, 10);
  EXPECT_TRUE(rounded->containsPoint({20, 1}));
  // (20, 1) is on the straight top edge between the corners. (1, 1) falls in the part cut away by
  // the radius-10 corner.
  EXPECT_FALSE(rounded->containsPoint({1, 1}));
}

TEST_F(KeyframeTest, PathsDrawIntoTheCurrentContext) {
  // The context is not opaque, so pixels nothing is painted on keep alpha 0.
  UIGraphicsBeginImageContextWithOptions({20, 20}, false, 1);
  UIBezierPath::bezierPathWithOvalInRect({{0, 0}, {20, 20}})->fill(UIColor::redColor());
  auto line = UIBezierPath::bezierPath();
  line->moveToPoint({0, 19});
  line->addLineToPoint({20, 19});
  line->lineWidth = 2;
  line->stroke(UIColor::blueColor());
  auto image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_TRUE(image);
  // The oval's centre is red and opaque, and its corner pixel (0, 0) is still transparent. The
  // 2-point line centred on y = 19 covers row 19 in blue.
  auto centre = image->pixelAt(10, 10);
  EXPECT_EQ(centre.r, 255);
  EXPECT_EQ(centre.a, 255);
  EXPECT_EQ(image->pixelAt(0, 0).a, 0);
  EXPECT_EQ(image->pixelAt(2, 19).b, 255);
  // Without a context nothing is drawn (and nothing breaks).
  UIBezierPath::bezierPathWithRect({{0, 0}, {5, 5}})->fill(UIColor::redColor());
}

TEST_F(KeyframeTest, TimingCurves) {
  auto get = [](const std::string& name) { return CAMediaTimingFunction::functionWithName(name); };
  EXPECT_NEAR(get(kCAMediaTimingFunctionLinear)->evaluate(0.3), 0.3, 1e-6);
  for (const auto& name : {kCAMediaTimingFunctionEaseIn, kCAMediaTimingFunctionEaseOut, kCAMediaTimingFunctionEaseInEaseOut,
                           kCAMediaTimingFunctionDefault}) {
    EXPECT_NEAR(get(name)->evaluate(0), 0, 1e-9) << name;
    EXPECT_NEAR(get(name)->evaluate(1), 1, 1e-9) << name;
    // An input past 1, such as 7, gives 1 for each curve.
    EXPECT_NEAR(get(name)->evaluate(7), 1, 1e-9) << name;
  }
  EXPECT_LT(get(kCAMediaTimingFunctionEaseIn)->evaluate(0.5), 0.5);
  EXPECT_GT(get(kCAMediaTimingFunctionEaseOut)->evaluate(0.5), 0.5);
  // The ease-in-ease-out curve is symmetric, so half time gives half progress.
  EXPECT_NEAR(get(kCAMediaTimingFunctionEaseInEaseOut)->evaluate(0.5), 0.5, 1e-6);
}
