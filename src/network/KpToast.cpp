/*
 * Records each error text under a mutex, then passes the message on to the progress view's toast,
 * so shownErrors copies the texts in the order shown.
 */
#include "KpToast.h"

#include <mutex>

#include "classify/ProgressHUD_Toast.h"

namespace {
std::mutex toastMutex;
std::vector<std::string>& shown() {
  static auto* list = new std::vector<std::string>();
  return *list;
}
}  // namespace

void KpToast::showError(const Value& message) {
  {
    std::lock_guard<std::mutex> lock(toastMutex);
    // A message that is not a string is recorded as empty text but is still shown as given.
    shown().push_back(message.is_string() ? message.get<std::string>() : "");
  }
  ProgressHUD_Toast::showError(message);
}

std::vector<std::string> KpToast::shownErrors() {
  std::lock_guard<std::mutex> lock(toastMutex);
  return shown();
}

void KpToast::clear() {
  std::lock_guard<std::mutex> lock(toastMutex);
  shown().clear();
}
