/*
 * Decides whether a reply succeeded under a screen's reading of `success`, and builds the reply
 * and failure blocks that screens hand to KpNetwork. Those blocks hold the screen weakly, so a
 * closed screen is neither kept alive by a pending request nor touched by its reply.
 */
#include "network/KpReply.h"

#include "classify/ProgressHUD_Toast.h"
#include "progresshud/ProgressHUD.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIViewController.h"

bool KpReply::succeeded(const Value& reply, Reading reading) {
  const Value& success = valueFor(reply, "success");
  switch (reading) {
    case Reading::Boolean:
      return boolValue(success);
    case Reading::IsOne:
      return intValue(success) == 1;
    case Reading::Integer:
      // Integer leaves the switch for the final return.
      break;
  }
  // For example, success 2 passes Integer but fails IsOne.
  return intValue(success) != 0;
}

bool KpReply::check(const Value& reply, Reading reading) {
  if (succeeded(reply, reading)) return true;
  ProgressHUD_Toast::showError(valueFor(reply, "message"));
  return false;
}

void KpReply::showSuccessAndPop(const Value& reply, UIViewController& screen) {
  ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
  if (auto nav = screen.navigationController()) nav->popViewControllerAnimated(true);
}

void KpReply::hideSpinner(UIViewController& screen) {
  // Skipped while the view is not loaded.
  if (screen.isViewLoaded()) ProgressHUD::hideAllHUDsForView(screen.view(), true);
}

KpNetwork::CompliteBlock KpReply::toastThenPop(const std::shared_ptr<UIViewController>& screen, Reading reading) {
  std::weak_ptr<UIViewController> weak = screen;
  return [weak, reading](const Value& reply) {
    // Unlike onReply, this block neither hides the spinner nor waits for the screen: the error or
    // success toast shows even after the screen has gone, and only the pop needs it.
    if (!check(reply, reading)) return;
    ProgressHUD_Toast::showSuccess(valueFor(reply, "message"));
    if (auto self = weak.lock()) {
      if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
    }
  };
}

KpNetwork::FailBlock KpReply::onFailure(const std::shared_ptr<UIViewController>& screen, std::string text) {
  std::weak_ptr<UIViewController> weak = screen;
  return [weak, text = std::move(text)](const Value&, const std::string&) {
    auto self = weak.lock();
    // A screen that has gone gets neither the spinner removal nor the toast.
    if (!self) return;
    hideSpinner(*self);
    ProgressHUD_Toast::showError(text);
  };
}
