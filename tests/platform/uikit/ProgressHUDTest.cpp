// Progress views on a view: shown one over the other, hidden the topmost first or all at once.
#include <gtest/gtest.h>

#include "UikitTest.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UIWindow.h"

namespace {

class ProgressHUDTest : public UikitTest {};

TEST_F(ProgressHUDTest, HidesTheTopmostOrAllOfAView) {
  auto window = UIWindow::create();
  window->makeKeyAndVisible();
  auto screen = UIView::create(window->bounds());
  window->addSubview(screen);

  auto first = ProgressHUD::showHUDAddedTo(screen, true);
  auto second = ProgressHUD::showHUDAddedTo(screen, true);
  auto third = ProgressHUD::showHUDAddedTo(screen, true);
  EXPECT_EQ(ProgressHUD::allHUDsForView(screen).size(), 3u);
  EXPECT_TRUE(ProgressHUD::allHUDsForView(window).empty());
  EXPECT_TRUE(ProgressHUD::hideHUDForView(screen, true));  // the topmost
  EXPECT_EQ(third->superview(), nullptr);
  EXPECT_EQ(first->superview(), screen);
  EXPECT_EQ(second->superview(), screen);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(screen, true), 2u);
  EXPECT_FALSE(ProgressHUD::hideHUDForView(screen, true));
}

}  // namespace
