#pragma once
// A screen opens a screen of another feature by its class name, through here, not by including it.
// Each feature folder has one registry, Kp<Feature>Screens (accounts, study, training, errorbook,
// MyClass, video), whose `registerAll` the app delegate calls once at start-up; in the app only
// these set slots: one for each screen others open, under its class name, with args (a Value
// object) named like the screen's opening properties, as the registry's header tells. `make` calls
// the name's builder with the args; `set` replaces it. A name nobody has registered makes nothing
// (null; `has` is false): the opener then does nothing (or shows an empty tab).
//
// The rule the slots keep: a feature folder includes its own files, the shared folders (Lib,
// network, classify, support, judging, and those holding what several features share: questions,
// exam, buttons, textbooks) and the platform, never another feature; only app/ includes features,
// and of each only its registry; no folders include each other in a cycle. Features reach the shell
// through KpShell. tests/src/include-rules.txt states the rule for the include check (a ctest).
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
