#pragma once
// Toasts and progress messages shown on top of a screen. A null view means the last window of
// the application. A message that is not text (null, number, missing) shows as an empty text.
#include <memory>
#include <string>

#include "foundation/Value.h"

class UIView;
class ProgressHUD;

class ProgressHUD_Toast {
 public:
  // Custom-view indicator with the icon image and the text (system font 15) in its details
  // label; removes itself 0.7 s after showing.
  static void show(const Value& text, const std::string& icon, std::shared_ptr<UIView> view);

  static void showError(const Value& message);
  static void showSuccess(const Value& message);
  static void showError(const Value& message, std::shared_ptr<UIView> view);    // ...toView:
  static void showSuccess(const Value& message, std::shared_ptr<UIView> view);  // ...toView:

  // Spinner with the text in its main label and a dimmed background; stays until hidden.
  static std::shared_ptr<ProgressHUD> showMessage(const Value& message);
  static std::shared_ptr<ProgressHUD> showMessage(const Value& message, std::shared_ptr<UIView> view);

  static void hideHUDForView(std::shared_ptr<UIView> view);
  static void hideHUD();

  // How long a toast stays, in seconds.
  static constexpr double kToastDuration = 0.7;
};
