#include "study/KpStudyScreens.h"

#include "support/KpScreenSlots.h"
#include "foundation/Log.h"
#include "study/KpPageSound.h"
#include "study/KpTaskItemController.h"
#include "study/KpZChooseJiaoCaiViewController.h"
#include "study/KpZSelectAreaViewController.h"
#include "study/Kp_PlanStudyController.h"
#include "study/Kp_PleasesStudyContoller.h"
#include "study/Kp_ThereController.h"
#include "uikit/UINavigationController.h"

void KpStudyScreens::registerAll() {
  KpPageSound::install();
  KpZSelectAreaViewController::registerNib();
  KpScreenSlots::set("Kp_PlanStudyController", [](const Value&) { return std::make_shared<Kp_PlanStudyController>(); });
  KpScreenSlots::set("Kp_PleasesStudyContoller",
                     [](const Value&) { return std::make_shared<Kp_PleasesStudyContoller>(); });
  KpScreenSlots::set("KpZChooseJiaoCaiViewController", [](const Value& args) {
    auto choose = std::make_shared<KpZChooseJiaoCaiViewController>();
    choose->popFromMain = boolValue(valueFor(args, "popFromMain"));
    choose->flag = boolValue(valueFor(args, "flag"));
    choose->challenge = intValue(valueFor(args, "challenge"));
    return choose;
  });
  KpScreenSlots::set("KpZSelectAreaViewController", [](const Value&) { return KpZSelectAreaViewController::make(); });
  KpScreenSlots::set("Kp_ThereController", [](const Value& args) {
    auto units = std::make_shared<Kp_ThereController>();
    units->bookID = stringValue(valueFor(args, "bookID"));
    units->flag = boolValue(valueFor(args, "flag"));
    units->challenge = intValue(valueFor(args, "challenge"));
    units->classId = stringValue(valueFor(args, "classId"));
    units->where = stringValue(valueFor(args, "where"));
    return units;
  });
  KpTaskItemController::registerScreens();
}

bool KpStudyScreens::pushSlot(UIViewController& opener, const std::string& className, const Value& args) {
  auto screen = KpScreenSlots::make(className, args);
  if (!screen) return false;
  auto nav = opener.navigationController();
  if (!nav) {
    NSLog("no navigation controller to push " + className);
    return false;
  }
  screen->hidesBottomBarWhenPushed = true;
  nav->pushViewController(screen, true);
  return true;
}
