#pragma once
// The exercise pages registered over the player fixture's recording pages: a page is reached in
// the task-item player (the class's first week-1 task holds one item per module code, in code
// order) or pushed with a fixture record.
#include <memory>
#include <string>

#include "PlayerFixture.h"
#include "foundation/NSRunLoop.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UINavigationController.h"

::testing::AssertionResult nearRect(const CGRect& a, const CGRect& b);
double maxY(const CGRect& r);
double maxX(const CGRect& r);
// The name of the button's background image in the normal state ("" when none).
std::string backgroundName(const std::shared_ptr<UIButton>& button);
// A view under `root` by its accessibility label, visible or not.
std::shared_ptr<UIView> labelled(const std::shared_ptr<UIView>& root, const std::string& label);

class ExerciseTest : public PlayerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page of the item with that module code, reached by swiping through the task.
  template <class Page>
  std::shared_ptr<Page> pageInPlayer(int code) {
    player = openFromWeek(0);
    if (!player) return nullptr;
    for (int i = 1; i < code; ++i) swipe(player, SwipeDirection::Left);
    advance(1.1);
    return std::dynamic_pointer_cast<Page>(player->currentPage());
  }
  template <class Page>
  std::shared_ptr<Page> push(const std::shared_ptr<Page>& page) {
    appNav()->pushViewController(page, false);
    NSRunLoop::main().runUntilIdle();
    return page;
  }
  // The loaded audio URLs whose last path segment is `file`.
  int loads(const std::string& file) const;
  // The pupil's energy blocks, read from and written to the demo server's database.
  long long energy() const;
  void setEnergy(long long blocks) const;

  std::shared_ptr<KpTaskItemController> player;
  int audioPauses = 0;

 private:
  std::shared_ptr<void> pauseObserver_;
};
