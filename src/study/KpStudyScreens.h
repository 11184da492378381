#pragma once
// The study folder's registry (with the exercise pages of study/modules/). Makes the study
// screens reachable by class name for the tab screen, the class screens and test training
// ("Kp_PlanStudyController", "KpZChooseJiaoCaiViewController", "Kp_PleasesStudyContoller",
// "KpZSelectAreaViewController", "Kp_ThereController", "KpTaskItemController",
// "KpYuPianController"), puts a page for every module code (1..8) into the task-item player,
// registers their nibs and installs the carousels' page sound. Called once at start-up; calling
// it again changes nothing.
#include <memory>
#include <string>

#include "foundation/Value.h"

class UIViewController;

class KpStudyScreens {
 public:
  static void registerAll();

 private:
  static void registerSlots();
  // One factory per module code, each building its page the way the player expects it (record
  // set, entry tag where the page takes one).
  static void registerTaskItemPages();
};
