// The study registry on its own makes every study screen reachable: its slots by class name and
// a page for every module code of the task-item player, the exercise pages included.
#include <gtest/gtest.h>

#include "study/KpStudyScreens.h"
#include "study/KpTaskItemPages.h"
#include "support/KpScreenSlots.h"

TEST(KpStudyScreens, RegistersEverySlotAndEveryTaskItemPage) {
  const char* const slots[] = {"Kp_PlanStudyController", "Kp_PleasesStudyContoller", "KpZChooseJiaoCaiViewController",
                               "KpZSelectAreaViewController", "Kp_ThereController", "KpTaskItemController",
                               "KpYuPianController"};
  for (const char* slot : slots) KpScreenSlots::remove(slot);
  for (int code = 1; code <= 8; ++code) KpTaskItemPages::remove(code);

  KpStudyScreens::registerAll();

  for (const char* slot : slots) EXPECT_TRUE(KpScreenSlots::has(slot)) << slot;
  for (int code = 1; code <= 8; ++code) EXPECT_TRUE(KpTaskItemPages::has(code)) << code;
}
