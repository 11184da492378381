/*
 * Tests for tap, pan, long-press and pinch recognizers on a ScrollFixture. Each test puts a view
 * in the fixture's window and attaches recognizers whose blocks write what they see into a log. It
 * then sends touches through driver or window and moves the clock with advance before comparing
 * the log with the expected entries. Recognizers are attached before any touch is sent, and tap
 * and long-press results only appear once advance has carried the clock past their time limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "uikit/UIButton.h"
#include "uikit/UILongPressGestureRecognizer.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UIPinchGestureRecognizer.h"
#include "uikit/UITapGestureRecognizer.h"

namespace {

using GestureTest = ScrollFixture;

// Gives the word that the expected logs use for each state; "?" is returned only for a value
// outside the six listed states.
std::string stateName(UIGestureRecognizerState s) {
  switch (s) {
    case UIGestureRecognizerState::Possible: return "possible";
    case UIGestureRecognizerState::Began: return "began";
    case UIGestureRecognizerState::Changed: return "changed";
    case UIGestureRecognizerState::Ended: return "ended";
    case UIGestureRecognizerState::Cancelled: return "cancelled";
    case UIGestureRecognizerState::Failed: return "failed";
  }
  return "?";
}

TEST_F(GestureTest, ASingleTapWaitsForTheDoubleTapToFail) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  std::vector<std::string> log;
  auto single = UITapGestureRecognizer::withBlock([&](const auto&) { log.push_back("single"); });
  auto twice = UITapGestureRecognizer::withBlock([&](const auto&) { log.push_back("double"); });
  twice->numberOfTapsRequired = 2;
  // Makes single wait until twice fails, so a lone tap is reported only once the double-tap window
  // has passed.
  single->requireGestureRecognizerToFail(twice);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);

  driver->tapAt({100, 100});
  EXPECT_TRUE(log.empty());  // still within the double-tap window
  // After 0.3 seconds nothing has fired yet, but by 0.4 the single tap has, so the window ends
  // somewhere between those two times.
  advance(0.3);
  EXPECT_TRUE(log.empty());
  advance(0.1);
  EXPECT_EQ(log, std::vector<std::string>{"single"});

  log.clear();
  driver->doubleTapAt({100, 100});
  advance(1);
  EXPECT_EQ(log, std::vector<std::string>{"double"});

  // Two taps too far apart in time are two single taps.
  log.clear();
  // The taps are 0.5 seconds apart, which is past the window, so each resolves on its own as a
  // single tap.
  driver->tapAt({100, 100});
  advance(0.5);
  driver->tapAt({100, 100});
  advance(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"single", "single"}));
}

TEST_F(GestureTest, ADoubleTapNeedsBothTapsNearOnePlace) {
  // Two quick taps: the second lands this far from the first.
  struct Case {
    CGPoint second;
    std::vector<std::string> expected;
  };
  // The second tap lands 0, about 22, 60 or 200 points from the first; only the first two count as
  // near enough for a double tap.
  const Case cases[] = {
      {{100, 100}, {"double"}},
      {{118, 112}, {"double"}},  // a finger does not land twice on the same point
      {{160, 100}, {"single", "single"}},
      {{100, 300}, {"single", "single"}},
  };
  for (const auto& c : cases) {
    // The x+y sums (200, 230, 260, 400) are all different, so the trace shows which case failed.
    SCOPED_TRACE(c.second.x + c.second.y);
    auto view = UIView::create(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<std::string> log;
    auto single = UITapGestureRecognizer::withBlock([&](const auto&) { log.push_back("single"); });
    auto twice = UITapGestureRecognizer::withBlock([&](const auto&) { log.push_back("double"); });
    twice->numberOfTapsRequired = 2;
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);

    driver->tapAt({100, 100});
    advance(0.1);
    driver->tapAt(c.second);
    advance(1);
    EXPECT_EQ(log, c.expected);

    // Whatever happened, the next pair at one place is a double tap again.
    log.clear();
    // Checks that a pair which failed as a double tap leaves both recognizers ready for the next
    // gesture.
    driver->doubleTapAt({200, 200});
    advance(1);
    EXPECT_EQ(log, std::vector<std::string>{"double"});
    // Each case starts with only its own view and recognizers in the window.
    view->removeFromSuperview();
  }
}

TEST_F(GestureTest, PanStatesWithTranslationsThatAccumulateUntilReset) {
  struct Case {
    bool resetEachTime;
    std::vector<std::string> expected;
  };
  // The drag covers 100 points in 0.5 seconds over 5 steps, so each step moves 20 points and the
  // speed is 100 / 0.5 = 200. Without a reset the translation adds up 20, 40, …, 100. With a reset
  // each step shows 20, and Ended shows 0 because nothing moves after the last reset.
  const Case cases[] = {
      {false, {"began 20", "changed 40", "changed 60", "changed 80", "changed 100", "ended 100 at 200/s"}},
      {true, {"began 20", "changed 20", "changed 20", "changed 20", "changed 20", "ended 0 at 200/s"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resetEachTime);
    auto view = UIView::create(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    std::vector<std::string> log;
    auto pan = UIPanGestureRecognizer::withBlock([&](const std::shared_ptr<UIGestureRecognizer>& gr) {
      auto p = std::static_pointer_cast<UIPanGestureRecognizer>(gr);
      // The cast to int truncates the translation toward zero.
      std::string line = stateName(p->state()) + " " + std::to_string(static_cast<int>(p->translationInView(view).x));
      // Resetting the translation does not reset the speed.
      if (p->state() == UIGestureRecognizerState::Ended)
        line += " at " + std::to_string(std::lround(p->velocityInView(view).x)) + "/s";
      log.push_back(line);
      if (c.resetEachTime) p->setTranslation({0, 0}, view);
    });
    view->addGestureRecognizer(pan);
    driver->drag({100, 200}, {200, 200}, 0.5, 5);
    EXPECT_EQ(log, c.expected);
    // Once the gesture ends, the recognizer goes back to Possible.
    EXPECT_EQ(pan->state(), UIGestureRecognizerState::Possible);  // ready for the next touch
    view->removeFromSuperview();
  }
}

TEST_F(GestureTest, PanVelocityLocationAndRefusal) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  // A second view, scaled by two, measures the same drag in its own (halved) units.
  auto half = UIView::create(CGRectMake(0, 0, 160, 240));
  // At scale 2 a view measures the window's 100 points as 50 of its own, which is the middle
  // figure in each log line.
  half->setTransform(CGAffineTransformMakeScale(2, 2));
  window->addSubview(half);
  // Sending half to the back keeps view on top, so the drag still hits view's pan.
  window->sendSubviewToBack(half);
  std::vector<std::string> log;
  struct Refuser : UIGestureRecognizerDelegate {
    bool refuse = true;
    // While refuse is true, the pan never begins and its block is never called, so the first drag
    // leaves the log empty.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return !refuse; }
  };
  auto refuser = std::make_shared<Refuser>();
  auto pan = UIPanGestureRecognizer::withBlock([&](const std::shared_ptr<UIGestureRecognizer>& gr) {
    auto p = std::static_pointer_cast<UIPanGestureRecognizer>(gr);
    // Only the Ended call is logged: velocity and location are in view's units, translation in
    // half's.
    if (p->state() != UIGestureRecognizerState::Ended) return;
    log.push_back(std::to_string(std::lround(p->velocityInView(view).x)) + " " +
                  std::to_string(static_cast<int>(p->translationInView(half).x)) + " " +
                  std::to_string(static_cast<int>(p->locationInView(view).x)));
  });
  pan->delegate = refuser;
  view->addGestureRecognizer(pan);
  driver->drag({100, 200}, {200, 200}, 0.5, 5);
  EXPECT_TRUE(log.empty());
  refuser->refuse = false;
  driver->drag({100, 200}, {200, 200}, 0.5, 5);  // 200 points a second
  // With the extra true argument the end speed reads 0, while translation and location match the
  // previous drag.
  driver->drag({100, 200}, {200, 200}, 0.5, 5, true);
  EXPECT_EQ(log, (std::vector<std::string>{"200 50 200", "0 50 200"}));
}

TEST_F(GestureTest, ALongPressActsWhenItBegins) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  auto button = UIButton::create(CGRectMake(100, 100, 100, 40));
  int buttonTaps = 0, buttonDrags = 0;
  button->addAction([&](const auto&) { ++buttonTaps; }, UIControlEventTouchUpInside);
  button->addAction([&](const auto&) { ++buttonDrags; }, UIControlEventTouchDragInside);
  view->addSubview(button);
  std::vector<std::string> log;
  auto press = UILongPressGestureRecognizer::withBlock(
      [&](const std::shared_ptr<UIGestureRecognizer>& gr) { log.push_back(stateName(gr->state())); });
  // At 1.6 seconds the finger has been down past the 1.5-second minimum, so Began fires before the
  // finger lifts.
  press->minimumPressDuration = 1.5;
  view->addGestureRecognizer(press);

  // Held long enough: the action runs while the finger is still down, and the button under
  // the finger loses its touch (without being shown a move the finger never made).
  window->sendTouch(UITouchPhase::Began, {150, 120});
  advance(1.6);
  EXPECT_EQ(log, std::vector<std::string>{"began"});
  // Taking the touch from the button sends it no TouchDragInside event.
  EXPECT_EQ(buttonDrags, 0);
  window->sendTouch(UITouchPhase::Ended, {150, 120});
  EXPECT_EQ(log, (std::vector<std::string>{"began", "ended"}));
  // The press owns the touch, so lifting the finger gives the button no TouchUpInside.
  EXPECT_EQ(buttonTaps, 0);

  // Lifted too early, or moved away: no press, and the button gets its tap.
  log.clear();
  // One second is under the 1.5-second minimum, so the press fails and the touch goes to the
  // button as a tap.
  driver->longPressAt({150, 120}, 1.0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(buttonTaps, 1);
  window->sendTouch(UITouchPhase::Began, {150, 120});
  advance(0.5);
  // Moving 40 points before the minimum time is up makes the press fail; the log stays empty even
  // after the full duration.
  window->sendTouch(UITouchPhase::Moved, {150, 160});
  advance(1.5);
  window->sendTouch(UITouchPhase::Ended, {150, 160});
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, APinchFedByTheHostReportsItsScale) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  std::vector<std::string> log;
  auto pinch = UIPinchGestureRecognizer::withBlock([&](const std::shared_ptr<UIGestureRecognizer>& gr) {
    auto p = std::static_pointer_cast<UIPinchGestureRecognizer>(gr);
    // substr(0, 3) cuts the to_string output (for example "1.500000") down to "1.5".
    log.push_back(stateName(p->state()) + " " + std::to_string(p->scale()).substr(0, 3));
  });
  view->addGestureRecognizer(pinch);
  // The host drives the pinch directly: the first pinchTo begins the gesture at 1.5, the next one
  // changes it.
  pinch->pinchTo(1.5);
  advance(0.1);
  pinch->pinchTo(2.0);
  // The scale rose by 0.5 in 0.1 seconds, so the velocity is 0.5 / 0.1 = 5 per second.
  EXPECT_NEAR(pinch->velocity(), 5.0, 1e-3);
  pinch->endPinch();
  EXPECT_EQ(log, (std::vector<std::string>{"began 1.5", "changed 2.0", "ended 2.0"}));
  // endPinch reports Ended and puts the recognizer back to Possible.
  EXPECT_EQ(pinch->state(), UIGestureRecognizerState::Possible);
}

TEST_F(GestureTest, AButtonUnderAnAncestorsTapRecogniserKeepsItsTap) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  int backgroundTaps = 0, buttonTaps = 0;
  view->addGestureRecognizer(UITapGestureRecognizer::withBlock([&](const auto&) { ++backgroundTaps; }));
  auto button = UIButton::create(CGRectMake(100, 100, 100, 40));
  button->setTitle("OK", UIControlStateNormal);
  button->addAction([&](const auto&) { ++buttonTaps; }, UIControlEventTouchUpInside);
  view->addSubview(button);

  // A tap on the button reaches its action, and the tap recognizer on the view behind it does not
  // fire.
  driver->tap(UILocator::text("OK"));
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(backgroundTaps, 0);
  // The point (20, 400) is outside the button's frame, so this tap reaches the background
  // recognizer.
  driver->tapAt({20, 400});
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(backgroundTaps, 1);
}

}  // namespace
