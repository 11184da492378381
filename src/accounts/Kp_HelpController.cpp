/*
 * Gives the help screen a plain white background once its view has loaded.
 */
#include "accounts/Kp_HelpController.h"

#include "uikit/UIColor.h"
#include "uikit/UIView.h"

void Kp_HelpController::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::whiteColor());
}
