/*
 * Holds the slot table in a function-local static map from class name to builder, so the table
 * exists on first use whatever the order of static initialisation. set overwrites, remove erases,
 * and make looks the name up and calls its builder.
 */
#include "support/KpScreenSlots.h"

#include <map>

#include "foundation/Log.h"

namespace {
std::map<std::string, KpScreenSlots::Builder>& builders() {
  static std::map<std::string, KpScreenSlots::Builder> b;
  return b;
}
}  // namespace

void KpScreenSlots::set(const std::string& className, Builder builder) { builders()[className] = std::move(builder); }

void KpScreenSlots::remove(const std::string& className) { builders().erase(className); }

bool KpScreenSlots::has(const std::string& className) { return builders().count(className) != 0; }

std::shared_ptr<UIViewController> KpScreenSlots::make(const std::string& className, const Value& args) {
  auto it = builders().find(className);
  // A name registered with an empty builder is treated like an unregistered one: it is logged and
  // yields null.
  if (it == builders().end() || !it->second) {
    NSLog("screen not available: " + className);
    return nullptr;
  }
  return it->second(args);
}
