/*
 * Shows toasts and progress messages through ProgressHUD on a host view, falling back to the app's
 * last window. `show` keeps a weak handle to the current toast so a new toast hides the old one
 * first. `showMessage` is not tracked there; its caller hides it through `hideHUDForView` or the
 * returned HUD.
 */
#include "classify/ProgressHUD_Toast.h"

#include "progresshud/ProgressHUD.h"
#include "uikit/UIApplication.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIWindow.h"

namespace {

std::shared_ptr<UIView> hostFor(std::shared_ptr<UIView> view) {
  if (view) return view;
  // With no window either, the result is null and every caller returns without showing anything.
  return UIApplication::sharedApplication().lastWindow();
}

// Numbers, null and missing values all become "".
std::string textOf(const Value& message) { return message.is_string() ? message.get<std::string>() : std::string(); }

// The toast on screen now: one toast at a time, a newer one takes the place of the older.
std::weak_ptr<ProgressHUD>& currentToast() {
  // Allocated once and never deleted, so the handle stays usable for the life of the program.
  static auto* toast = new std::weak_ptr<ProgressHUD>();
  return *toast;
}

}  // namespace

void ProgressHUD_Toast::show(const Value& text, const std::string& icon, std::shared_ptr<UIView> view) {
  auto host = hostFor(std::move(view));
  if (!host) return;
  // The weak handle gives null once the earlier toast has removed itself, so only a toast still on
  // screen is hidden, without animation.
  if (auto older = currentToast().lock()) older->hide(false);
  auto hud = ProgressHUD::showHUDAddedTo(host, true);
  // Taking the slot before configuring means a toast shown from within this call chain would still
  // replace this one.
  currentToast() = hud;
  hud->setMode(ProgressHUDMode::CustomView);
  hud->setCustomView(UIImageView::withImage(UIImage::imageNamed(icon)));
  hud->setDetailsLabelFont(UIFont::systemFontOfSize(15));
  hud->setDetailsLabelText(textOf(text));
  // With this flag set, the HUD detaches itself when the delayed hide finishes, so no caller needs
  // to remove it.
  hud->removeFromSuperViewOnHide = true;
  // Animated hide after 0.7 s.
  hud->hide(true, kToastDuration);
}

void ProgressHUD_Toast::showError(const Value& message) { show(message, "error.png", nullptr); }
void ProgressHUD_Toast::showSuccess(const Value& message) { show(message, "success.png", nullptr); }
void ProgressHUD_Toast::showError(const Value& message, std::shared_ptr<UIView> view) { show(message, "error.png", std::move(view)); }
void ProgressHUD_Toast::showSuccess(const Value& message, std::shared_ptr<UIView> view) {
  show(message, "success.png", std::move(view));
}

std::shared_ptr<ProgressHUD> ProgressHUD_Toast::showMessage(const Value& message) { return showMessage(message, nullptr); }

// The spinner has no timer. It stays until `hideHUDForView` runs on the same host or the caller
// hides the returned HUD.
std::shared_ptr<ProgressHUD> ProgressHUD_Toast::showMessage(const Value& message, std::shared_ptr<UIView> view) {
  auto host = hostFor(std::move(view));
  if (!host) return nullptr;
  auto hud = ProgressHUD::showHUDAddedTo(host, true);
  hud->setLabelText(textOf(message));
  hud->removeFromSuperViewOnHide = true;
  hud->dimBackground = true;
  return hud;
}

void ProgressHUD_Toast::hideHUDForView(std::shared_ptr<UIView> view) {
  // A null view resolves to the last window, matching where the view-less `showMessage` put its
  // HUD.
  if (auto host = hostFor(std::move(view))) ProgressHUD::hideHUDForView(host, true);
}

void ProgressHUD_Toast::hideHUD() { hideHUDForView(nullptr); }
