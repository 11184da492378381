#pragma once
// The toasts of the network layer go through here to the progress view's toast category. The
// texts shown are kept in order so that a test can read what the user was shown.
#include <string>
#include <vector>

#include "foundation/Value.h"

class KpToast {
 public:
  static void showError(const Value& message);
  // Every error text shown since the last clear(), oldest first.
  static std::vector<std::string> shownErrors();
  static void clear();
};
