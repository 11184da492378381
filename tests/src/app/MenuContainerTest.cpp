// The generic side-menu container: sides, drags, the tap that closes, the transition styles.
#include "AppFixture.h"
#include "app/KpLeftMainViewController.h"
#include "app/WmMenuController.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIPanGestureRecognizer.h"
#include "uikit/UITableView.h"
#include "uikit/UITapGestureRecognizer.h"
#include "uikit/UIWindow.h"

// Each test builds its own menu container in a fresh window through show() and moves it only with
// the driver's drags and taps, so the root view's x is what shows which side is open.
class MenuContainerTest : public AppTest {
 protected:
  // Every call replaces the controllers, the window and the driver, so each loop case starts from
  // a closed menu with nothing left over from the case before.
  void show(bool withLeft, bool withRight) {
    root = std::make_shared<UIViewController>();
    left = withLeft ? std::make_shared<UIViewController>() : nullptr;
    right = withRight ? std::make_shared<UIViewController>() : nullptr;
    menu = WmMenuController::initWithRootViewController(root, left, right);
    window = UIWindow::create();
    window->setRootViewController(menu);
    window->makeKeyAndVisible();
    NSRunLoop::main().runUntilIdle();
    driver = UIDriver(window);
  }
  double rootX() { return root->view()->x(); }
  // Rightward drags start near the left edge at 30 and leftward ones at 340, and the second of
  // advance(1) lets the release animation settle before anything is read.
  void drag(double dx) {
    const double x0 = dx > 0 ? 30 : 340;
    driver.drag({x0, 300}, {x0 + dx, 300}, 0.5, 10, true);
    advance(1);
  }
  std::shared_ptr<UIViewController> root, left, right;
  std::shared_ptr<WmMenuController> menu;
  std::shared_ptr<UIWindow> window;
};

TEST_F(MenuContainerTest, ReleasingAtHalfTheOffsetOrBeyondKeepsTheSideOpen) {
  struct Case {
    double drag;
    double end;
  };
  // A full opening is 220 points either way: releasing at 110, half of it, opens the side fully,
  // while 109 falls back to 0.
  const Case cases[] = {{110, 220}, {109, 0}, {-110, -220}, {-109, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag);
    show(true, true);
    drag(c.drag);
    EXPECT_DOUBLE_EQ(rootX(), c.end);
    // While a side is open, the close tap is enabled and the root stops taking touches; once
    // closed, the reverse holds.
    EXPECT_EQ(menu->tapRecognizer()->isEnabled(), c.end != 0);
    EXPECT_EQ(root->view()->isUserInteractionEnabled(), c.end == 0);
  }
}

TEST_F(MenuContainerTest, AMissingSideCannotBeUncovered) {
  show(false, true);
  drag(150);
  EXPECT_DOUBLE_EQ(rootX(), 0);
  show(true, false);
  drag(-150);
  EXPECT_DOUBLE_EQ(rootX(), 0);
  // Asking for an absent right side leaves the root where it is, as the missing-side drags did.
  menu->showRightViewController(false);
  EXPECT_DOUBLE_EQ(rootX(), 0);
}

TEST_F(MenuContainerTest, ATapOnTheRootClosesAndDragsOutsideItDoNotBegin) {
  show(true, true);
  menu->showLeftViewController(false);
  EXPECT_DOUBLE_EQ(rootX(), 220);
  EXPECT_FALSE(right->view()->isHidden() && left->view()->isHidden());
  EXPECT_TRUE(right->view()->isHidden());
  // A drag on the uncovered left screen is outside the root: nothing moves.
  driver.drag({40, 300}, {200, 300}, 0.5, 10, true);
  advance(1);
  EXPECT_DOUBLE_EQ(rootX(), 220);
  // The root starts at 220, so x 300 lands on it and the tap closes the menu, bringing state back
  // to 0.
  driver.tapAt({300, 300});
  advance(1);
  EXPECT_DOUBLE_EQ(rootX(), 0);
  EXPECT_EQ(menu->state, 0u);
}

TEST_F(MenuContainerTest, TransitionStylesScaleTheViews) {
  show(true, true);
  // In style 1 the left view scales from 0.9 when closed to 1.0 when fully open.
  menu->setTransitionStyle(1);
  menu->updateRootViewOriginX(220);
  EXPECT_DOUBLE_EQ(left->view()->transform().a, 1.0);
  menu->updateRootViewOriginX(0);
  EXPECT_DOUBLE_EQ(left->view()->transform().a, 0.9);

  menu->setTransitionStyle(0);  // keeps the side scaling of style 1
  EXPECT_TRUE(menu->changeLeftView);
  menu->setTransitionStyle(2);  // removes it
  EXPECT_FALSE(menu->changeLeftView);
  EXPECT_FALSE(menu->changeRightView);

  menu->setTransitionStyle(3);
  menu->updateRootViewOriginX(220);
  // Style 3 shrinks the root when open and scales and shifts the left view back to 0.7 and -44
  // when closed.
  EXPECT_DOUBLE_EQ(root->view()->transform().a, 0.79375);
  EXPECT_DOUBLE_EQ(left->view()->transform().a, 1.0);
  EXPECT_DOUBLE_EQ(left->view()->x(), 0);
  menu->updateRootViewOriginX(0);
  EXPECT_DOUBLE_EQ(left->view()->transform().a, 0.7);
  EXPECT_DOUBLE_EQ(left->view()->x(), -44);
  // The duration holds 0.3 at float precision, so it is compared with 0.3f widened to double.
  EXPECT_DOUBLE_EQ(menu->duration, static_cast<double>(0.3f));
}

TEST_F(MenuContainerTest, ChildrenFindTheirContainerAndTheSampleLeftScreenShowsItsRows) {
  auto sample = std::make_shared<KpLeftMainViewController>();
  root = std::make_shared<UIViewController>();
  menu = WmMenuController::initWithRootViewController(root, sample, nullptr);
  EXPECT_EQ(WmMenuController::menuController(sample), menu);
  EXPECT_FALSE(WmMenuController::menuController(std::make_shared<UIViewController>()));
  window = UIWindow::create();
  window->setRootViewController(menu);
  window->makeKeyAndVisible();
  NSRunLoop::main().runUntilIdle();
  // The table's frame is read only after layoutTree has run, and its y comes to 667 divided by 3,
  // about 222.33.
  window->layoutTree();
  EXPECT_DOUBLE_EQ(sample->tableView->alpha(), 0.3);
  EXPECT_DOUBLE_EQ(sample->tableView->y(), 667.0 / 3);
  EXPECT_EQ(sample->tableView->numberOfRowsInSection(0), 1);
}
