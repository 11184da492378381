#pragma once
// Screens that the shell and the log-in screen open but that are built elsewhere are made
// through here, by class name: "Kp_RegistController", "Kp_ForgetController",
// "Kp_BindViewController" (args: {"nickName", "data"}), "Kp_StudyCountController",
// "MyEasyErrorKonwLedgeViewController", "Kp_ErrorBookController", "Kp_PersonController",
// "KpStudyPlanController", "Kp_PlanStudyController", "KpZChooseJiaoCaiViewController"
// (args: {"popFromMain": true}), "Kp_PleasesStudyContoller". A name nobody has registered makes
// nothing: the opener then does nothing (or shows an empty tab).
#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"

class UIViewController;

class KpScreenSlots {
 public:
  using Builder = std::function<std::shared_ptr<UIViewController>(const Value& args)>;
  static void set(const std::string& className, Builder builder);
  static void remove(const std::string& className);
  // Null when no builder is registered for the name.
  static std::shared_ptr<UIViewController> make(const std::string& className, const Value& args = nullptr);
  static bool has(const std::string& className);
};
