#pragma once
// Opens a screen of another feature from its slot (KpScreenSlots) on the opener's navigation
// controller, for screens that show another feature's screen by pushing it.
#include <string>

#include "foundation/Value.h"

class UIViewController;

class KpScreenOpener {
 public:
  // Makes a screen of another part of the app by its slot and pushes it (animated, bottom bar
  // hidden) on the opener's navigation controller. An empty slot only logs; false then.
  static bool pushSlot(UIViewController& opener, const std::string& className, const Value& args);
};
