/*
 * Builds a screen through its slot and pushes it on the opener's navigation stack. It returns
 * false when either the slot or the navigation controller is missing.
 */
#include "support/KpScreenOpener.h"

#include "foundation/Log.h"
#include "support/KpScreenSlots.h"
#include "uikit/UINavigationController.h"

bool KpScreenOpener::pushSlot(UIViewController& opener, const std::string& className, const Value& args) {
  auto screen = KpScreenSlots::make(className, args);
  // make has already logged the missing slot, so nothing more is logged here.
  if (!screen) return false;
  auto nav = opener.navigationController();
  if (!nav) {
    NSLog("no navigation controller to push " + className);
    return false;
  }
  // This is set before the push so the pushed screen shows without the bottom bar.
  screen->hidesBottomBarWhenPushed = true;
  nav->pushViewController(screen, true);
  return true;
}
