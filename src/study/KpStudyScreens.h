#pragma once
// Makes the study screens reachable by class name for the tab screen and the class screens
// ("Kp_PlanStudyController", "KpZChooseJiaoCaiViewController", "Kp_PleasesStudyContoller",
// "KpZSelectAreaViewController", "Kp_ThereController"), registers their nibs and installs the
// carousels' page sound. Called once at start-up; calling it again changes nothing.
#include <memory>
#include <string>

#include "foundation/Value.h"

class UIViewController;

class KpStudyScreens {
 public:
  static void registerAll();

  // Makes a screen of another part of the app by its slot and pushes it (animated, bottom bar
  // hidden) on the opener's navigation controller. An empty slot only logs; false then.
  static bool pushSlot(UIViewController& opener, const std::string& className, const Value& args);
};
