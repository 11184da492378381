/*
 * Stores the one app-wide shell in a function-local static shared pointer. shared hands back a
 * copy, which is null until setShared runs; setShared(nullptr) clears it again.
 */
#include "support/KpShell.h"

namespace {
std::shared_ptr<KpShell>& current() {
  static std::shared_ptr<KpShell> shell;
  return shell;
}
}  // namespace

std::shared_ptr<KpShell> KpShell::shared() { return current(); }

void KpShell::setShared(std::shared_ptr<KpShell> shell) { current() = std::move(shell); }
