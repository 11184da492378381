// Hit testing and touch delivery: transforms, what blocks a touch, controls under an ancestor's
// tap recogniser, cancelling touches, double taps with a waiting single tap, tap counts.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "circleloading/CircleLoadingView.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIButton.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIWindow.h"

namespace {

// A fresh 320 by 480 window is made key and visible before each test. window->tap returns the view
// the touch was delivered to, and the tests compare that view or count what fired.
class TouchTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = UIWindow::create(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
  }
  std::shared_ptr<UIWindow> window;
};

// Counts the taps delivered to a button through target-action.
struct Counter {
  int taps = 0;
  void tapped() { ++taps; }
  // Adds 1 when a sender arrives and 100 when it is null, so a total that is off by 99 shows that
  // the button was not passed along.
  void tappedWith(std::shared_ptr<UIButton> sender) { taps += sender ? 1 : 100; }
};

// Shifted 260 points right, the view's 320-point width covers window x from 260 to 580. Hit
// testing goes by that moved frame, so (300, 200) hits it and (100, 200) falls through to the
// window.
TEST_F(TouchTest, TapReachesTheRecogniserOfATranslatedViewOnlyWhereItIsShown) {
  auto main = UIView::create(CGRectMake(0, 0, 320, 480));
  main->setTransform(CGAffineTransformMakeTranslation(260, 0));  // a 60-point strip stays visible
  window->addSubview(main);
  int taps = 0;
  main->addGestureRecognizer(UITapGestureRecognizer::withBlock([&](auto&) { ++taps; }));

  EXPECT_EQ(window->tap({300, 200}), main);
  EXPECT_EQ(taps, 1);
  // The window takes the touch and carries no recogniser, so the count stays at 1.
  EXPECT_EQ(window->tap({100, 200}), window);  // where the view was before it moved
  EXPECT_EQ(taps, 1);
}

// Each case builds a new container and button, applies one change, taps the button's centre and
// compares the number of actions sent with the expected count.
TEST_F(TouchTest, WhatKeepsATapFromAButton) {
  struct Case {
    const char* name;
    std::function<void(UIView& container, UIButton& button)> setup;
    int expected;
  };
  const Case cases[] = {
      {"plain", [](UIView&, UIButton&) {}, 1},
      {"hidden button", [](UIView&, UIButton& b) { b.setHidden(true); }, 0},
      {"hidden parent", [](UIView& c, UIButton&) { c.setHidden(true); }, 0},
      {"interaction off on the parent", [](UIView& c, UIButton&) { c.setUserInteractionEnabled(false); }, 0},
      {"transparent", [](UIView&, UIButton& b) { b.setAlpha(0); }, 0},
      {"disabled", [](UIView&, UIButton& b) { b.setEnabled(false); }, 0},
      {"progress view over the parent",
       [](UIView& c, UIButton&) {
         // The setup only receives a reference, so shared_from_this recovers the container's
         // shared pointer that the HUD call needs.
         ProgressHUD::showHUDAddedTo(std::static_pointer_cast<UIView>(c.shared_from_this()), false);
       },
       0},
      {"progress view over the window",
       [this](UIView&, UIButton&) { ProgressHUD::showHUDAddedTo(window, true)->dimBackground = true; },
       0},
      // The circular loading view does not take touches: what is under it still works.
      {"loading view over the button",
       [](UIView&, UIButton& b) {
         CircleLoadingView::showInView(std::static_pointer_cast<UIView>(b.shared_from_this()), "", true);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto container = UIView::create(CGRectMake(0, 0, 320, 480));
    window->addSubview(container);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRectMake(100, 100, 80, 40));
    container->addSubview(button);
    auto counter = std::make_shared<Counter>();
    button->addTarget(counter, &Counter::tapped, UIControlEventTouchUpInside);
    c.setup(*container, *button);
    // (140, 120) is the button's centre: 100 + 80 / 2 and 100 + 40 / 2.
    window->tap({140, 120});
    EXPECT_EQ(counter->taps, c.expected);
    // Hides the window's HUDs so the next case starts with nothing over the window. A HUD added to
    // the container leaves the window when the container is removed on the next line.
    ProgressHUD::hideAllHUDsForView(window, false);
    container->removeFromSuperview();
  }
}

// The button spans x 10 to 110 and y 10 to 54. A tap at (50, 30) goes to the button, not to the
// screen's recogniser, and tappedWith adds 1 only if the sender came through. A tap at (200, 300)
// misses the button and reaches only the recogniser.
TEST_F(TouchTest, AButtonUnderAnAncestorTapRecogniserStillGetsItsTap) {
  auto screen = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(screen);
  int backgroundTaps = 0;
  auto tap = UITapGestureRecognizer::withBlock([&](auto&) { ++backgroundTaps; });
  screen->addGestureRecognizer(tap);
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(10, 10, 100, 44));
  screen->addSubview(button);
  auto counter = std::make_shared<Counter>();
  button->addTarget(counter, &Counter::tappedWith, UIControlEventTouchUpInside);

  window->tap({50, 30});
  EXPECT_EQ(counter->taps, 1);
  EXPECT_EQ(backgroundTaps, 0);
  window->tap({200, 300});
  EXPECT_EQ(counter->taps, 1);
  EXPECT_EQ(backgroundTaps, 1);
}

// The three identical registrations count as one, and tappedWith is a second action. One tap
// therefore runs both, giving 1 + 1 = 2. After tapped is removed, only tappedWith runs, giving 3.
TEST_F(TouchTest, IdenticalTargetActionIsKeptOnceAndRemovable) {
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(CGRectMake(0, 0, 100, 100));
  window->addSubview(button);
  auto counter = std::make_shared<Counter>();
  for (int i = 0; i < 3; ++i) button->addTarget(counter, &Counter::tapped, UIControlEventTouchUpInside);
  button->addTarget(counter, &Counter::tappedWith, UIControlEventTouchUpInside);
  EXPECT_EQ(button->targetActionCount(), 2u);
  window->tap({50, 50});
  EXPECT_EQ(counter->taps, 2);

  button->removeTarget(counter, &Counter::tapped, UIControlEventTouchUpInside);
  window->tap({50, 50});
  EXPECT_EQ(counter->taps, 3);
  // A released target is never called.
  counter.reset();
  // Nothing is left to count once the target is released. This tap only has to be delivered
  // without calling it.
  window->tap({50, 50});
}

// Records which touch calls a view gets.
class TouchLog : public UIView {
 public:
  using UIView::UIView;
  // Holds the names of the touch calls in the order they arrive.
  std::vector<std::string> log;
  void touchesBegan(const UITouchSet&, UIEvent*) override { log.push_back("began"); }
  void touchesEnded(const UITouchSet&, UIEvent*) override { log.push_back("ended"); }
  void touchesCancelled(const UITouchSet&, UIEvent*) override { log.push_back("cancelled"); }
};

// Keeps the view each offered touch hit, then answers with `answer`. False makes the recogniser
// ignore that touch.
class Receiver : public UIGestureRecognizerDelegate {
 public:
  std::shared_ptr<UIView> touched;
  bool answer = true;
  bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer&, const UITouch& touch) override {
    touched = touch.view.lock();
    return answer;
  }
};

// When the tap is recognised and cancelsTouchesInView is true, the view's touch ends as cancelled.
// When it is false, the touch ends normally.
TEST_F(TouchTest, RecogniserCancelsTheViewTouchUnlessToldNotTo) {
  for (bool cancels : {true, false}) {
    SCOPED_TRACE(cancels);
    auto view = std::make_shared<TouchLog>(CGRectMake(0, 0, 320, 480));
    window->addSubview(view);
    auto tap = UITapGestureRecognizer::withBlock([](auto&) {});
    tap->cancelsTouchesInView = cancels;
    view->addGestureRecognizer(tap);
    window->tap({10, 10});
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", cancels ? "cancelled" : "ended"}));
    view->removeFromSuperview();
  }
}

// The tap at (10, 10) hits inner. The recogniser on its ancestor is still offered the touch, and
// the delegate sees inner as the touch's view. After the delegate refuses, and later once the
// recogniser is disabled even with answer true, the count stays at 1.
TEST_F(TouchTest, DelegateSeesTheHitViewAndMayRefuseTheTouch) {
  auto screen = UIView::create(CGRectMake(0, 0, 320, 480));
  auto inner = UIView::create(CGRectMake(0, 0, 50, 50));
  screen->addSubview(inner);
  window->addSubview(screen);
  int taps = 0;
  auto tap = UITapGestureRecognizer::withBlock([&](auto&) { ++taps; });
  auto receiver = std::make_shared<Receiver>();
  tap->delegate = receiver;
  screen->addGestureRecognizer(tap);
  window->tap({10, 10});
  EXPECT_EQ(receiver->touched, inner);
  EXPECT_EQ(taps, 1);
  receiver->answer = false;
  window->tap({10, 10});
  EXPECT_EQ(taps, 1);
  tap->setEnabled(false);
  receiver->answer = true;
  window->tap({10, 10});
  EXPECT_EQ(taps, 1);
}

// Answers yes for every pair of recognisers, letting the one it is set on fire alongside the
// other.
class Together : public UIGestureRecognizerDelegate {
 public:
  bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                             UIGestureRecognizer&) override {
    return true;
  }
};

// Without a delegate, only the recogniser on the deepest view under the touch fires. With outerTap
// allowed to recognise simultaneously, both fire, inner first.
TEST_F(TouchTest, DeepestRecogniserWinsUnlessBothMayRecogniseTogether) {
  auto outer = UIView::create(CGRectMake(0, 0, 320, 480));
  auto inner = UIView::create(CGRectMake(0, 0, 100, 100));
  outer->addSubview(inner);
  window->addSubview(outer);
  std::vector<std::string> log;
  auto outerTap = UITapGestureRecognizer::withBlock([&](auto&) { log.push_back("outer"); });
  auto innerTap = UITapGestureRecognizer::withBlock([&](auto&) { log.push_back("inner"); });
  outer->addGestureRecognizer(outerTap);
  inner->addGestureRecognizer(innerTap);
  window->tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
  log.clear();
  auto together = std::make_shared<Together>();
  outerTap->delegate = together;
  window->tap({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
}

// single waits on twice. The first tap fires nothing until twice gives up. Two taps 0.1 s and
// about 2 points apart complete the double tap, so only "double" is logged.
TEST_F(TouchTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto view = UIView::create(CGRectMake(0, 0, 320, 480));
  window->addSubview(view);
  std::vector<std::string> log;
  auto single = UITapGestureRecognizer::withBlock([&](auto&) { log.push_back("single"); });
  auto twice = UITapGestureRecognizer::withBlock([&](auto&) { log.push_back("double"); });
  twice->numberOfTapsRequired = 2;
  single->requireGestureRecognizerToFail(twice);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);

  window->tap({100, 100});
  EXPECT_TRUE(log.empty());
  advance(0.5);  // the double tap gives up; the single tap fires
  EXPECT_EQ(log, (std::vector<std::string>{"single"}));

  log.clear();
  window->tap({100, 100});
  advance(0.1);
  window->tap({102, 101});
  advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"double"}));
}

// The tap count a touch begun at `point` gets, with the tap finished.
int tapCountOf(UIWindow& window, CGPoint point) {
  // The count is read while the touch is live. With no current touch it gives 0.
  window.sendTouch(UITouchPhase::Began, point);
  int count = window.currentTouch() ? window.currentTouch()->tapCount : 0;
  window.sendTouch(UITouchPhase::Ended, point);
  return count;
}

TEST_F(TouchTest, TapCountsAreKeptPerWindowAndAClockGoingBackStartsAfresh) {
  EXPECT_EQ(tapCountOf(*window, {100, 100}), 1);
  advance(0.1);
  EXPECT_EQ(tapCountOf(*window, {104, 103}), 2);
  // A new window's first tap is a first tap, whatever another window saw.
  auto other = UIWindow::create(CGRectMake(0, 0, 320, 480));
  EXPECT_EQ(tapCountOf(*other, {100, 100}), 1);
  advance(0.1);
  EXPECT_EQ(tapCountOf(*window, {100, 100}), 3);
  advance(0.5);
  EXPECT_EQ(tapCountOf(*window, {100, 100}), 1);
  EXPECT_EQ(tapCountOf(*window, {130, 100}), 1);  // too far from the last one

  // Setting the clock back 60 s makes now earlier than the last tap. The next tap, at the same
  // point as that last tap, still counts as a first tap.
  clock->set(clock->now() - 60);
  EXPECT_EQ(tapCountOf(*window, {130, 100}), 1);
}

}  // namespace
