/*
 * Registers the nibs of the detail, suggestion and study-planning screens, then maps each account
 * screen's class name in KpScreenSlots to a factory that builds a new instance from an arguments
 * Value. Most factories ignore the arguments. The binding screen copies "nickName" and "data" from
 * them, and the web screen copies "url". Only the study-planning and web screens are built through
 * initWithNibName, so their views come from registered nibs.
 */
#include "accounts/KpAccountScreens.h"

#include "accounts/DetailUserInfoViewController.h"
#include "accounts/KpStudyPlanController.h"
#include "accounts/Kp_BindViewController.h"
#include "accounts/Kp_ForgetController.h"
#include "accounts/Kp_LoginController.h"
#include "accounts/Kp_PersonController.h"
#include "accounts/Kp_RegistController.h"
#include "accounts/Kp_SuggetViewController.h"
#include "accounts/Kp_UIWebViewController.h"
#include "accounts/Kp_identitySelectController.h"
#include "support/KpScreenSlots.h"

void KpAccountScreens::registerAll() {
  DetailUserInfoViewController::registerNib();
  Kp_SuggetViewController::registerNib();
  KpStudyPlanController::registerNib();
  KpScreenSlots::set("Kp_RegistController", [](const Value&) { return std::make_shared<Kp_RegistController>(); });
  KpScreenSlots::set("Kp_ForgetController", [](const Value&) { return std::make_shared<Kp_ForgetController>(); });
  // Copies the caller's "nickName" (as a string) and "data" (as given) into the new binding screen
  // before returning it.
  KpScreenSlots::set("Kp_BindViewController", [](const Value& args) {
    auto bind = std::make_shared<Kp_BindViewController>();
    bind->nickName = stringValue(valueFor(args, "nickName"));
    bind->data = valueFor(args, "data");
    return bind;
  });
  KpScreenSlots::set("Kp_PersonController", [](const Value&) { return std::make_shared<Kp_PersonController>(); });
  // initWithNibName registers the study-planning nib itself, so this factory works even if that
  // nib was not registered above.
  KpScreenSlots::set("KpStudyPlanController",
                     [](const Value&) { return KpStudyPlanController::initWithNibName("KpStudyPlanController"); });
  KpScreenSlots::set("Kp_LoginController", [](const Value&) { return std::make_shared<Kp_LoginController>(); });
  KpScreenSlots::set("Kp_identitySelectController",
                     [](const Value&) { return std::make_shared<Kp_identitySelectController>(); });
  // The web screen is built from its nib and takes the page to open from "url" as a string.
  KpScreenSlots::set("Kp_UIWebViewController", [](const Value& args) {
    auto web = Kp_UIWebViewController::initWithNibName("Kp_UIWebViewController");
    web->url = stringValue(valueFor(args, "url"));
    return web;
  });
}
